#include "AgregarInterpreteACancionFrm.h"

#include "TsmDBUtils.h"
#include "tsmDialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include <memory>

namespace {
void Llenar(QComboBox* cbo, TZConnection* coneccion, const QString& sql)
{
    cbo->clear();
    auto q = AbrirQry(coneccion, sql);
    for (; !q->Eof(); q->Next())
        cbo->addItem(q->Fields(1).AsString(), q->Fields(0).AsInteger());
}
} // namespace

TFrmAgregarInterpreteACancion::TFrmAgregarInterpreteACancion(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmAgregarInterpreteACancion"));
    setWindowTitle(QStringLiteral("Seleccionar artista..."));
    resize(420, 160);
    auto* capa = new QFormLayout(pnlMain());
    m_cboArtista = new QComboBox(pnlMain());
    m_cboArtista->setObjectName(QStringLiteral("cboArtista"));
    m_cboArtista->setEditable(true);
    m_cboArtista->setInsertPolicy(QComboBox::NoInsert);
    m_cboRol = new QComboBox(pnlMain());
    m_cboRol->setObjectName(QStringLiteral("cboRol"));
    m_chkSeparar = new QCheckBox(QStringLiteral("Usar para &separación de artistas"), pnlMain());
    m_chkSeparar->setObjectName(QStringLiteral("chkSeparar"));
    auto* lblArtista = new QLabel(QStringLiteral("&Artista:"), pnlMain());
    lblArtista->setObjectName(QStringLiteral("lblArtista"));
    lblArtista->setBuddy(m_cboArtista);
    auto* lblRol = new QLabel(QStringLiteral("&Rol:"), pnlMain());
    lblRol->setObjectName(QStringLiteral("lblRol"));
    lblRol->setBuddy(m_cboRol);
    capa->addRow(lblArtista, m_cboArtista);
    capa->addRow(lblRol, m_cboRol);
    capa->addRow(m_chkSeparar);
}

void TFrmAgregarInterpreteACancion::Cargar(const QList<TArtistaCancion>& lista, int editado)
{
    m_lista = lista;
    m_editado = editado;
    Llenar(m_cboArtista, ObtenerConeccion(),
           QStringLiteral("SELECT ID, Nombre FROM Artistas ORDER BY Nombre"));
    Llenar(m_cboRol, ObtenerConeccion(),
           QStringLiteral("SELECT ID, Nombre FROM RolesArtistas ORDER BY ID"));
}

void TFrmAgregarInterpreteACancion::Mostrar(int artista, int rol, bool separar)
{
    m_cboArtista->setCurrentIndex(m_cboArtista->findData(artista));
    m_cboRol->setCurrentIndex(m_cboRol->findData(rol));
    m_chkSeparar->setChecked(separar);
}

void TFrmAgregarInterpreteACancion::Leer(int& artista, int& rol, bool& separar) const
{
    artista = m_cboArtista->currentIndex() < 0 ? -1 : m_cboArtista->currentData().toInt();
    rol = m_cboRol->currentIndex() < 0 ? -1 : m_cboRol->currentData().toInt();
    separar = m_chkSeparar->isChecked();
}

bool TFrmAgregarInterpreteACancion::Validar(QStringList& errores)
{
    int artista = -1, rol = -1;
    bool separar = false;
    Leer(artista, rol, separar);
    if (artista < 0)
        errores << QStringLiteral("No se ha seleccionado un artista.");
    if (rol < 0)
        errores << QStringLiteral("No se ha seleccionado el rol del artista.");
    for (int i = 0; i < m_lista.size(); ++i)
        if (i != m_editado && m_lista[i].ID_Artista == artista && m_lista[i].ID_RolArtista == rol)
            errores << QStringLiteral("El artista ya está agregado con ese rol.");
    return errores.isEmpty();
}

bool TFrmAgregarInterpreteACancion::Elegir(const QList<TArtistaCancion>& lista, int editado,
                                           int& artista, int& rol, bool& separar)
{
    std::unique_ptr<TFrmAgregarInterpreteACancion> f(Crear<TFrmAgregarInterpreteACancion>());
    f->Cargar(lista, editado);
    f->Mostrar(artista, rol, separar);
    if (f->exec() != mrOk)
        return false;
    f->Leer(artista, rol, separar);
    return true;
}

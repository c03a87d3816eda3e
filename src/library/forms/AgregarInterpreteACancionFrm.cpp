/*
 * Builds an artist combo box, a role combo box and a separation check box on the OK/Cancel form,
 * and hands a TFlujoElegirArtista flow to the base form while keeping a pointer to it. Elegir runs
 * the whole exchange. Cargar gives the flow the song's artist list and edited row and fills both
 * lists. Mostrar then presets the choice, exec shows the form, and Leer reads the choice back.
 * LeerEditores gives the flow the artist and role. The m_mostrando flag lets a preset role leave
 * the given separation flag alone.
 */
#include "AgregarInterpreteACancionFrm.h"

#include "ArtistasZEL.h"
#include "EleccionesCancion.h"
#include "EnlaceDatos.h"
#include "InterpreteFrm.h"
#include "ListasBiblioteca.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {
// The options with none chosen, without the combo box telling it changed.
void Llenar(QComboBox* cbo, const TOpcionesLista& opciones)
{
    // Without the blocker, refilling a combo box would fire currentIndexChanged, and the role
    // handler would overwrite the separation flag while the lists load.
    const QSignalBlocker bloqueo(cbo);
    LlenarCombo(cbo, opciones);
    cbo->setCurrentIndex(-1);
}
} // namespace

TFrmAgregarInterpreteACancion::TFrmAgregarInterpreteACancion(QWidget* owner)
    : TFrmOKCancel(owner)
{
    // The raw pointer is taken before the flow is moved into the base form, which then owns it;
    // taking it after the move would read an empty pointer.
    auto flujo = std::make_unique<TFlujoElegirArtista>(Dialogos());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    setObjectName(QStringLiteral("FrmAgregarInterpreteACancion"));
    setWindowTitle(QStringLiteral("Seleccionar artista..."));
    resize(480, 170);
    auto* capa = new QFormLayout(pnlMain());
    m_cboInterprete = new QComboBox(pnlMain());
    m_cboInterprete->setObjectName(QStringLiteral("cboInterprete"));
    // Typing finds an artist of the list; nothing typed is added to it.
    m_cboInterprete->setEditable(true);
    m_cboInterprete->setInsertPolicy(QComboBox::NoInsert);
    m_cboInterprete->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_btnInterpreteAgregar =
        new QPushButton(QStringLiteral("&Dar de alta un nuevo intérprete ..."), pnlMain());
    m_btnInterpreteAgregar->setObjectName(QStringLiteral("btnInterpreteAgregar"));
    m_btnInterpreteAgregar->setAutoDefault(false);
    // A new artist that cannot be saved or listed is shown; the choice stays as it was.
    Conectar(m_btnInterpreteAgregar, &QPushButton::clicked, this, [this] { NuevoInterprete(); });
    m_cboRolArtista = new QComboBox(pnlMain());
    m_cboRolArtista->setObjectName(QStringLiteral("cboRolArtista"));
    m_chkSeparar = new QCheckBox(QStringLiteral("&Separar del mismo artista"), pnlMain());
    m_chkSeparar->setObjectName(QStringLiteral("chkSeparar"));
    // Choosing a role decides the separation; a preset (Mostrar) keeps the row's own flag.
    Conectar(m_cboRolArtista, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Mostrar raises m_mostrando, so a preset role keeps the row's flag. An index of -1 comes
        // from Llenar or from a role that was not found, and it leaves the check box as it is.
        if (!m_mostrando && i >= 0)
            m_chkSeparar->setChecked(SepararSegunRol(m_cboRolArtista->itemData(i).toInt()));
    });
    capa->addRow(EtiquetaNombrada(pnlMain(), QStringLiteral("Ar&tista:"), m_cboInterprete,
                                  QStringLiteral("lblInterprete")),
                 m_cboInterprete);
    capa->addRow(QString(), m_btnInterpreteAgregar);
    capa->addRow(EtiquetaNombrada(pnlMain(), QStringLiteral("&Rol:"), m_cboRolArtista,
                                  QStringLiteral("lblRolArtista")),
                 m_cboRolArtista);
    capa->addRow(QString(), m_chkSeparar);
}

void TFrmAgregarInterpreteACancion::Cargar(const QList<TArtistaCancion>& lista, int editado)
{
    m_flujo->Lista = lista;
    m_flujo->Editado = editado;
    LlenarArtistas();
    Llenar(m_cboRolArtista, OpcionesDeConsulta(ObtenerConeccion(), SQLListaDeRoles()));
}

void TFrmAgregarInterpreteACancion::LlenarArtistas()
{
    Llenar(m_cboInterprete, OpcionesDeConsulta(ObtenerConeccion(), SQLListaDeArtistas()));
}

void TFrmAgregarInterpreteACancion::Mostrar(int artista, int rol, bool separar)
{
    m_mostrando = true;
    // findData gives -1 for an artist not in the list, such as -1 for a new row, so the box starts
    // with no choice.
    m_cboInterprete->setCurrentIndex(m_cboInterprete->findData(artista));
    m_cboRolArtista->setCurrentIndex(m_cboRolArtista->findData(rol));
    m_chkSeparar->setChecked(separar);
    m_mostrando = false;
}

void TFrmAgregarInterpreteACancion::Leer(int& artista, int& rol, bool& separar) const
{
    // The artist whose name is typed or chosen; a name not in the list is no choice.
    const int i = m_cboInterprete->findText(m_cboInterprete->currentText(), Qt::MatchFixedString);
    // MatchFixedString compares without letter case, so a typed "abba" finds the listed "ABBA" and
    // returns its id. Text that matches no item gives -1.
    artista = i < 0 ? -1 : m_cboInterprete->itemData(i).toInt();
    // A role combo box with nothing chosen reports -1 rather than the data of some row.
    rol = m_cboRolArtista->currentIndex() < 0 ? -1 : m_cboRolArtista->currentData().toInt();
    separar = m_chkSeparar->isChecked();
}

void TFrmAgregarInterpreteACancion::NuevoInterprete()
{
    const int id = TFrmItem::NewItem<TFrmInterprete>(ObtenerConeccion());
    // An id of zero or less means no artist was saved, so the list and the current choice stay
    // untouched.
    if (id <= 0)
        return;
    // The list is reloaded first so that findData can find the new id.
    LlenarArtistas();
    m_cboInterprete->setCurrentIndex(m_cboInterprete->findData(id));
}

void TFrmAgregarInterpreteACancion::LeerEditores()
{
    // The flow needs only the artist and the role for its repeated-artist test, so the separation
    // flag is read into a local and dropped.
    bool separar = false;
    Leer(m_flujo->Artista, m_flujo->Rol, separar);
}

bool TFrmAgregarInterpreteACancion::Elegir(QWidget* padre, const QList<TArtistaCancion>& lista,
                                           int editado, int& artista, int& rol, bool& separar)
{
    // The unique_ptr deletes the form when Elegir returns, on either the OK path or the cancel
    // path.
    std::unique_ptr<TFrmAgregarInterpreteACancion> f(Crear<TFrmAgregarInterpreteACancion>(padre));
    f->Cargar(lista, editado);
    // Mostrar must follow Cargar, because findData searches the lists that Cargar fills.
    f->Mostrar(artista, rol, separar);
    // On any result other than mrOk, `artista`, `rol` and `separar` keep the values the caller
    // passed in.
    if (f->exec() != mrOk)
        return false;
    f->Leer(artista, rol, separar);
    return true;
}

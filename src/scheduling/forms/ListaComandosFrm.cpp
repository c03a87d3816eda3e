/*
 * Builds the dialog that picks a playout command and its parameter: an editable combo of the known
 * commands sits above a group holding four parameter editors, and only the one matching the
 * command's parameter type is shown. Each change of the command text runs ComandoCambiado, which
 * looks up the parameter description, switches editors, refills list choices, limits the text
 * length and resizes the window. Parametro turns the visible editor's value into text, and
 * LeerEditores copies the command and that text into the flow object made in the constructor.
 */
#include "ListaComandosFrm.h"

#include "TrabajoVentana.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

TfrmListaComandos::TfrmListaComandos(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("frmListaComandos"));
    setWindowTitle(QStringLiteral("Seleccione el comando..."));
    auto* capa = new QVBoxLayout(pnlMain());
    auto* fila = new QHBoxLayout;
    auto* lblComando = new QLabel(QStringLiteral("&Comando:"), pnlMain());
    lblComando->setObjectName(QStringLiteral("lblComando"));
    m_cboComando = new QComboBox(pnlMain());
    m_cboComando->setObjectName(QStringLiteral("cboComando"));
    m_cboComando->setAccessibleName(QStringLiteral("Comando"));
    // Editable so that a command outside the list can be typed; NoInsert keeps typed text out of
    // the list itself.
    m_cboComando->setEditable(true);
    m_cboComando->setInsertPolicy(QComboBox::NoInsert);
    for (const TComandoKestro& c : ComandosKestro())
        m_cboComando->addItem(c.Comando);
    // Opens with no command chosen and an empty text, so the window starts in the no-parameter
    // layout.
    m_cboComando->setCurrentIndex(-1);
    m_cboComando->setEditText(QString());
    // What a schedule row keeps of the command and its parameter.
    m_cboComando->lineEdit()->setMaxLength(LargoComandoEnProgramacion());
    lblComando->setBuddy(m_cboComando);
    fila->addWidget(lblComando);
    fila->addWidget(m_cboComando, 1);
    capa->addLayout(fila);

    m_grpParametro = new QGroupBox(QStringLiteral("Parámetro:"), pnlMain());
    m_grpParametro->setObjectName(QStringLiteral("grpParametro"));
    auto* capaParametro = new QHBoxLayout(m_grpParametro);
    m_edParametro = new QLineEdit(m_grpParametro);
    m_edParametro->setObjectName(QStringLiteral("edParametro"));
    m_seParametro = new QSpinBox(m_grpParametro);
    m_seParametro->setObjectName(QStringLiteral("seParametro"));
    // Negative numbers are refused; the upper end is only the int limit.
    m_seParametro->setRange(0, std::numeric_limits<int>::max());
    m_cboParametro = new QComboBox(m_grpParametro);
    m_cboParametro->setObjectName(QStringLiteral("cboParametro"));
    m_edTimeParametro = new QTimeEdit(m_grpParametro);
    m_edTimeParametro->setObjectName(QStringLiteral("edTimeParametro"));
    // One editor shows at a time, read by the group's name.
    for (QWidget* w :
         {static_cast<QWidget*>(m_edParametro), static_cast<QWidget*>(m_seParametro),
          static_cast<QWidget*>(m_cboParametro), static_cast<QWidget*>(m_edTimeParametro)}) {
        w->setAccessibleName(QStringLiteral("Parámetro"));
        capaParametro->addWidget(w);
    }
    capa->addWidget(m_grpParametro);
    capa->addStretch();
    Conectar(m_cboComando, &QComboBox::currentTextChanged, this,
             &TfrmListaComandos::ComandoCambiado);
    // Sets the first layout for the empty command, so it must run after every editor above exists,
    // since it touches each one.
    ComandoCambiado(QString());
    auto flujo = std::make_unique<TFlujoComando>(Dialogos());
    // The raw pointer is taken before the move, since `flujo` is empty afterwards.
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
}

void TfrmListaComandos::ComandoCambiado(const QString& texto)
{
    // Kept so that Parametro later reads the same type that chose the visible editor.
    m_parametro = ParametroDeComando(texto);
    const TTipoParametro tipo = m_parametro.Tipo;
    m_grpParametro->setVisible(tipo != TTipoParametro::Ninguno);
    m_edParametro->setVisible(tipo == TTipoParametro::Texto);
    m_seParametro->setVisible(tipo == TTipoParametro::Entero);
    m_cboParametro->setVisible(tipo == TTipoParametro::Lista);
    m_edTimeParametro->setVisible(tipo == TTipoParametro::Hora);
    if (tipo == TTipoParametro::Lista) {
        // No entry is chosen for the user: "Aceptar" asks for one.
        m_cboParametro->clear();
        m_cboParametro->addItems(m_parametro.Opciones);
        m_cboParametro->setCurrentIndex(-1);
    }
    if (tipo == TTipoParametro::Hora)
        m_edTimeParametro->setDisplayFormat(m_parametro.Formato);
    // The command, a comma and the parameter fit in a schedule row. A parameter already typed is
    // never cut: when it no longer fits, "Aceptar" says so.
    m_edParametro->setMaxLength(std::max({1, LargoComandoEnProgramacion() - int(texto.size()) - 1,
                                          int(m_edParametro->text().size())}));
    // 120 pixels without the parameter group and 180 with it; width may grow from 360.
    setFixedHeight(tipo == TTipoParametro::Ninguno ? 120 : 180);
    setMinimumWidth(360);
}

QString TfrmListaComandos::Comando() const
{
    return m_cboComando->currentText();
}

QString TfrmListaComandos::Parametro() const
{
    // Reads only the editor of the type stored by the last ComandoCambiado, even if other editors
    // still hold older values.
    switch (m_parametro.Tipo) {
    case TTipoParametro::Ninguno:
        return {};
    case TTipoParametro::Texto:
        return m_edParametro->text();
    case TTipoParametro::Entero:
        return QString::number(m_seParametro->value());
    case TTipoParametro::Lista:
        return ParametroDeLista(m_cboParametro->currentText());
    case TTipoParametro::Hora:
        return ParametroDeHora(m_edTimeParametro->time(), m_parametro.Formato);
    }
    // Reached only when Tipo holds a value outside the enumerators listed above.
    return {};
}

void TfrmListaComandos::LeerEditores()
{
    // Both values are read at this moment, from the current command text and the current editor.
    m_flujo->valor = {Comando(), Parametro()};
}

/*
 * Builds a dialog that edits one rule line, held in a TFlujoLineaRegla flow that the base form
 * takes over. Picking a type in the type combo makes AsignarTipo replace the line with
 * LineaDeTipo's default, clear every editor and show only the panels that type uses. After that,
 * the editors' signals write straight into m_flujo->valor. AsignarLinea loads an existing line on
 * top of that reset, with m_cargando set so the spin and time signals fired while loading do not
 * overwrite the loaded values. FormCreate fills the field combos from the connection, and choosing
 * a field refills its value combo from ValoresDeCampo.
 */
#include "DefinicionReglaFrm.h"

#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "EnlaceDatos.h"
#include "TrabajoVentana.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace {
// Creates an empty, named child widget that holds the editors of one rule type, so a whole group
// can be shown or hidden at once.
QWidget* Panel(QWidget* padre, const char* nombre)
{
    auto* p = new QWidget(padre);
    p->setObjectName(QString::fromLatin1(nombre));
    return p;
}

// Every list starts at 180 pixels wide; the type combo is widened to 420 after it is made.
QComboBox* Lista(QWidget* padre, const char* nombre)
{
    auto* c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMinimumWidth(180);
    return c;
}

} // namespace

TfrmDefinicionRegla::TfrmDefinicionRegla(QWidget* owner, TZConnection* coneccion)
    : TFrmOKCancel(owner)
    , m_coneccionDada(coneccion)
{
    setObjectName(QStringLiteral("frmDefinicionRegla"));
    setWindowTitle(QStringLiteral("Definicion de regla ..."));
    // The raw pointer is taken before the unique_ptr is moved into AsignarFlujo, because after the
    // move `flujo` is empty; m_flujo does not own the flow.
    auto flujo = std::make_unique<TFlujoLineaRegla>(Dialogos());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    auto* capa = new QVBoxLayout(pnlMain());
    auto* fila = new QHBoxLayout;
    m_cboTipo = Lista(pnlMain(), "cboTipo");
    m_cboTipo->setMinimumWidth(420);
    m_cboTipo->setAccessibleName(QStringLiteral("Tipo"));
    fila->addWidget(Etiqueta(pnlMain(), QStringLiteral("&Tipo:"), m_cboTipo));
    fila->addWidget(m_cboTipo, 1);
    capa->addLayout(fila);

    m_pnlSeparacion = Panel(pnlMain(), "pnlSeparacion");
    {
        auto* c = new QGridLayout(m_pnlSeparacion);
        m_edParametro3 = new QTimeEdit(m_pnlSeparacion);
        m_edParametro3->setObjectName(QStringLiteral("edParametro3"));
        // The separation time is edited as hours, minutes and seconds; the timeChanged handler
        // below turns it into whole seconds.
        m_edParametro3->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        m_lblSeparacion = Etiqueta(m_pnlSeparacion, {}, m_edParametro3);
        m_lblSeparacion->setObjectName(QStringLiteral("lblSeparacion"));
        m_lblSustituye = new QLabel(
            QStringLiteral("Sustituye a la separación global, de categoría o de intérprete."),
            m_pnlSeparacion);
        m_lblSustituye->setObjectName(QStringLiteral("lblSustituye"));
        c->addWidget(m_lblSeparacion, 0, 0);
        c->addWidget(m_edParametro3, 0, 1);
        c->addWidget(m_lblSustituye, 1, 0, 1, 2);
    }
    m_pnlNoX = Panel(pnlMain(), "pnlNoX");
    {
        auto* c = new QHBoxLayout(m_pnlNoX);
        m_cboCampoParametro1 = Lista(m_pnlNoX, "cboCampoParametro1");
        m_cboParametro1 = Lista(m_pnlNoX, "cboparametro1");
        m_cboCampoParametro1->setAccessibleName(QStringLiteral("No programar"));
        m_cboParametro1->setAccessibleName(QStringLiteral("Valor que no se programa"));
        c->addWidget(Etiqueta(m_pnlNoX, QStringLiteral("&No programar"), m_cboCampoParametro1));
        c->addWidget(m_cboCampoParametro1);
        c->addWidget(m_cboParametro1, 1);
    }
    m_pnlDespuesDeY = Panel(pnlMain(), "pnlDespuesDeY");
    {
        auto* c = new QHBoxLayout(m_pnlDespuesDeY);
        m_cboCampoParametro2 = Lista(m_pnlDespuesDeY, "cboCampoParametro2");
        m_cboParametro2 = Lista(m_pnlDespuesDeY, "cboParametro2");
        m_cboCampoParametro2->setAccessibleName(QStringLiteral("Después de"));
        m_cboParametro2->setAccessibleName(QStringLiteral("Valor después del que no se programa"));
        c->addWidget(
            Etiqueta(m_pnlDespuesDeY, QStringLiteral("&después de"), m_cboCampoParametro2));
        c->addWidget(m_cboCampoParametro2);
        c->addWidget(m_cboParametro2, 1);
    }
    m_pnlNoXAyer = Panel(pnlMain(), "pnlNoXAyer");
    {
        auto* c = new QGridLayout(m_pnlNoXAyer);
        m_cboCampoParametro1Ayer = Lista(m_pnlNoXAyer, "cboCampoParametro1Ayer");
        m_cboCampoParametro1Ayer->setAccessibleName(QStringLiteral("No programar un"));
        m_seParametro1 = new QSpinBox(m_pnlNoXAyer);
        m_seParametro1->setObjectName(QStringLiteral("seParametro1"));
        // The plus-or-minus window around yesterday's hour goes from 0 to 23 hours.
        m_seParametro1->setRange(0, 23);
        m_lblNoProgramarAyerHoras = new QLabel(m_pnlNoXAyer);
        m_lblNoProgramarAyerHoras->setObjectName(QStringLiteral("lblNoProgramarAyerHoras"));
        c->addWidget(
            Etiqueta(m_pnlNoXAyer, QStringLiteral("No &programar un"), m_cboCampoParametro1Ayer), 0,
            0);
        c->addWidget(m_cboCampoParametro1Ayer, 0, 1);
        c->addWidget(Etiqueta(m_pnlNoXAyer,
                              QStringLiteral("que se haya programado ayer a la misma &hora +/-"),
                              m_seParametro1),
                     1, 0);
        auto* horas = new QHBoxLayout;
        horas->addWidget(m_seParametro1);
        horas->addWidget(new QLabel(QStringLiteral("horas."), m_pnlNoXAyer));
        horas->addStretch();
        c->addLayout(horas, 1, 1);
        c->addWidget(m_lblNoProgramarAyerHoras, 2, 0, 1, 2);
    }
    m_pnlQuebrantable = Panel(pnlMain(), "pnlQuebrantable");
    {
        auto* c = new QHBoxLayout(m_pnlQuebrantable);
        m_chkQuebrantable = new QCheckBox(QStringLiteral("&Quebrantable"), m_pnlQuebrantable);
        m_chkQuebrantable->setObjectName(QStringLiteral("chkQuebrantable"));
        c->addWidget(m_chkQuebrantable);
        c->addStretch();
    }
    for (QWidget* p : {m_pnlSeparacion, m_pnlNoX, m_pnlDespuesDeY, m_pnlNoXAyer, m_pnlQuebrantable})
        capa->addWidget(p);
    capa->addStretch();

    // The combo's rows were added in the same order as m_tipos, so row i stands for m_tipos[i];
    // the bounds check skips index -1, which means no row.
    Conectar(m_cboTipo, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_tipos.size())
            AsignarTipo(m_tipos[i]);
    });
    // The second argument is the value combo to refill; `segundo` sends the field to the line's
    // second slot, which is used only by the "después de" panel. The yesterday combo has no value
    // combo.
    Conectar(m_cboCampoParametro1, &QComboBox::activated, this,
             [this] { ElegirCampo(m_cboCampoParametro1, m_cboParametro1, false); });
    Conectar(m_cboCampoParametro2, &QComboBox::activated, this,
             [this] { ElegirCampo(m_cboCampoParametro2, m_cboParametro2, true); });
    Conectar(m_cboCampoParametro1Ayer, &QComboBox::activated, this,
             [this] { ElegirCampo(m_cboCampoParametro1Ayer, nullptr, false); });
    // The editors set the flow's line as they change.
    Conectar(m_cboParametro1, &QComboBox::activated, this,
             [this] { m_flujo->valor.valor1 = m_cboParametro1->currentData().toString(); });
    Conectar(m_cboParametro2, &QComboBox::activated, this,
             [this] { m_flujo->valor.valor2 = m_cboParametro2->currentData().toString(); });
    // valor1 is written only for type 5 and only when the user changes the spin, not while a line
    // is loading; the hours label follows in every case, so n = 3 shows TextoHorasAyer(3).
    Conectar(m_seParametro1, &QSpinBox::valueChanged, this, [this](int n) {
        if (m_flujo->valor.tipo == 5 && !m_cargando)
            m_flujo->valor.valor1 = QString::number(n);
        MostrarHoras(n);
    });
    // Stores the time as seconds from midnight, e.g. 00:02:30 gives 150000 ms / 1000 = 150;
    // loading is skipped so a loaded line's seconds are kept.
    Conectar(m_edParametro3, &QTimeEdit::timeChanged, this, [this](const QTime& t) {
        if (!m_cargando)
            m_flujo->valor.segundos = t.msecsSinceStartOfDay() / 1000;
    });
    Conectar(m_chkQuebrantable, &QCheckBox::toggled, this,
             [this](bool v) { m_flujo->valor.quebrantable = v; });
    // Offers types 1 to 5. AsignarTipo(0) then starts with no type: indexOf(0) is -1, so the combo
    // is blank, and 0 matches none of the visibility tests, so every panel is hidden.
    AsignarTiposOfrecidos({1, 2, 3, 4, 5});
    AsignarTipo(0);
}

void TfrmDefinicionRegla::PrepararConeccion()
{
    // A connection is assigned here only when the caller gave one; otherwise nothing is assigned
    // here.
    if (m_coneccionDada)
        AsignarConeccion(m_coneccionDada);
}

void TfrmDefinicionRegla::FormCreate()
{
    TFrmOKCancel::FormCreate();
    // The same field list (value Campo, caption shown) goes into all three field combos; index -1
    // leaves each with no field until the user or AsignarLinea picks one.
    TOpcionesLista campos;
    for (const TNombreDeCampo& c : CamposParaReglas(ObtenerConeccion()))
        campos.emplace_back(c.Campo, c.Caption);
    for (QComboBox* lista :
         {m_cboCampoParametro1, m_cboCampoParametro2, m_cboCampoParametro1Ayer}) {
        LlenarCombo(lista, campos);
        lista->setCurrentIndex(-1);
    }
}

void TfrmDefinicionRegla::AsignarTiposOfrecidos(const QList<int>& tipos)
{
    m_tipos = tipos;
    m_cboTipo->clear();
    for (int t : tipos)
        m_cboTipo->addItem(TextoDeTipoDeRegla(t));
    // Reselects the flow's current type in the new list; a type that is not offered gives index -1
    // and a blank combo.
    m_cboTipo->setCurrentIndex(m_tipos.indexOf(m_flujo->valor.tipo));
}

const TLineaRegla& TfrmDefinicionRegla::Linea() const
{
    return m_flujo->valor;
}

void TfrmDefinicionRegla::AsignarTipo(int tipo)
{
    // The line is replaced first, so the editor resets below start from the new type's default
    // line.
    m_flujo->valor = LineaDeTipo(tipo);
    // QComboBox::activated fires only on user action, so the index resets below do not touch the
    // line. The spin and time signals do fire on programmatic changes, and m_cargando makes their
    // handlers skip writing into the line.
    m_cargando = true;
    m_chkQuebrantable->setChecked(false);
    m_edParametro3->setTime(QTime(0, 0));
    for (QComboBox* c : {m_cboCampoParametro1, m_cboCampoParametro2, m_cboCampoParametro1Ayer,
                         m_cboParametro1, m_cboParametro2})
        c->setCurrentIndex(-1);
    m_seParametro1->setValue(0);
    m_cargando = false;
    // Called directly because valueChanged does not fire when the spin was already 0, and the
    // label must still show the zero-hour text.
    MostrarHoras(0);
    m_cboTipo->setCurrentIndex(m_tipos.indexOf(tipo));
    {
        // Type 1 separates by title and type 2 by performer (with the "sustituye" note). Type 3
        // shows both field/value pairs, type 4 only the first, and type 5 the yesterday-hour
        // window. The breakable box shows for 1 and for 3 and above, so it is hidden for type 2.
        m_pnlSeparacion->setVisible(tipo == 1 || tipo == 2);
        m_lblSeparacion->setText(
            tipo == 1 ? QStringLiteral("Tiempo mínimo de separación entre canciones con el mismo "
                                       "&título:")
                      : QStringLiteral("Tiempo mínimo de separación entre canciones con el mismo "
                                       "&intérprete:"));
        m_lblSustituye->setVisible(tipo == 2);
        m_pnlNoX->setVisible(tipo == 3 || tipo == 4);
        m_pnlDespuesDeY->setVisible(tipo == 3);
        m_pnlNoXAyer->setVisible(tipo == 5);
        m_pnlQuebrantable->setVisible(tipo == 1 || tipo >= 3);
    }
    // Resizes the dialog to the panels now visible.
    adjustSize();
}

void TfrmDefinicionRegla::AsignarLinea(const TLineaRegla& l, bool tipoFijo)
{
    // A line whose positive type is not offered gets that type appended, so its combo entry
    // exists; e.g. offered {1, 2, 3} and a type 5 line gives {1, 2, 3, 5}.
    if (!m_tipos.contains(l.tipo) && l.tipo > 0)
        AsignarTiposOfrecidos(m_tipos + QList<int>{l.tipo});
    AsignarTipo(l.tipo);
    m_cboTipo->setEnabled(!tipoFijo);
    m_cargando = true;
    // Assigned after AsignarTipo, because AsignarTipo overwrites the flow's line with the type's
    // default.
    m_flujo->valor = l;
    m_chkQuebrantable->setChecked(l.quebrantable);
    // Negative seconds are clamped to zero; e.g. 3725 seconds shows 01:02:05.
    m_edParametro3->setTime(QTime(0, 0).addSecs(std::max(l.segundos, 0)));
    if (l.tipo == 5) {
        // findData gives -1 for a field that is not in the list, which leaves the combo blank.
        m_cboCampoParametro1Ayer->setCurrentIndex(m_cboCampoParametro1Ayer->findData(l.campo1));
        m_seParametro1->setValue(l.valor1.toInt());
        MostrarHoras(l.valor1.toInt());
    } else {
        m_cboCampoParametro1->setCurrentIndex(m_cboCampoParametro1->findData(l.campo1));
        m_cboCampoParametro2->setCurrentIndex(m_cboCampoParametro2->findData(l.campo2));
        // Value combos are filled only when a field is stored; LlenarValores then selects the
        // stored value.
        if (!l.campo1.isEmpty())
            LlenarValores(m_cboParametro1, l.campo1, l.valor1);
        if (!l.campo2.isEmpty())
            LlenarValores(m_cboParametro2, l.campo2, l.valor2);
    }
    m_cargando = false;
}

void TfrmDefinicionRegla::ElegirCampo(QComboBox* campos, QComboBox* valores, bool segundo)
{
    // The combo's data is the field name. ElegirCampoDeLinea stores it in the line's first or
    // second slot, and the value combo is refilled with no value selected, so a value must be
    // picked again.
    const QString campo = campos->currentData().toString();
    ElegirCampoDeLinea(m_flujo->valor, campo, segundo);
    if (valores)
        LlenarValores(valores, campo, {});
}

void TfrmDefinicionRegla::LlenarValores(QComboBox* valores, const QString& campo,
                                        const QString& valor)
{
    TOpcionesLista opciones;
    // Failures while reading the field's values are handled by SinFalla; the combo is then filled
    // with whatever was gathered, possibly nothing.
    SinFalla([&] {
        for (const auto& [id, texto] : ValoresDeCampo(ObtenerConeccion(), campo))
            opciones.emplace_back(id, texto);
    });
    LlenarCombo(valores, opciones);
    // Selects the given value; one that is not among the options leaves no selection.
    valores->setCurrentIndex(valores->findData(valor));
}

void TfrmDefinicionRegla::MostrarHoras(int horas)
{
    m_lblNoProgramarAyerHoras->setText(TextoHorasAyer(horas));
}

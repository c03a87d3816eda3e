/*
 * Shows a dialog that asks for a report's date range, hours, weekdays, user, artist role, artist
 * and one extra option. Only the groups selected by an option bit set are shown. The dialog's
 * state lives in a TFlujoReportesFechas that the form hands to its base and keeps a raw pointer
 * to. Dates are pushed into that flow's parameters as they change, and the other editors are read
 * in LeerEditores. Callers must set the list SQL first, then the options (which lay out the groups
 * and fill the lists from that SQL), then the starting values. PedirFechasYHorasDeReporte runs
 * that sequence and copies the results back only when the dialog ends with OK.
 */
#include "ReportesFechasFrm.h"

#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "EnlaceDatos.h"
#include "NombresAccesibles.h"
#include "ReportesZEL.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

namespace {
QGroupBox* Grupo(QWidget* padre, const QString& nombre, const QString& titulo)
{
    // Groups start hidden. AsignarOpciones shows and places the ones that were asked for.
    auto* g = new QGroupBox(titulo, padre);
    g->setObjectName(nombre);
    g->hide();
    return g;
}

QComboBox* Lista(QGroupBox* grupo, const QString& nombre)
{
    auto* c = new QComboBox(grupo);
    c->setObjectName(nombre);
    // The group's title is the list's label.
    c->setAccessibleName(NombreDeEtiqueta(grupo->title()));
    c->setGeometry(10, 22, 280, 24);
    return c;
}

// Window width starts at 200 and grows to 320 for any list or editor group, or to 550 when the
// weekday row is shown.
constexpr int kAnchoInicial = 200;
constexpr int kAnchoGrupo = 320;
constexpr int kAnchoDias = 550;
constexpr int kSeparacion = 8;
// Height added below the last group, on top of the stacked groups' height, for the rest of the
// window.
constexpr int kAltoExtra = 83;
} // namespace

TfrmReportesFechas::TfrmReportesFechas(QWidget* owner, const QDate& hoy)
    : TFrmOKCancel(owner)
{
    // Ownership of the flow passes to the base through AsignarFlujo. m_flujo stays a non-owning
    // pointer to the same object.
    auto flujo = std::make_unique<TFlujoReportesFechas>(Dialogos(), hoy);
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    setObjectName(QStringLiteral("frmReportesFechas"));
    setWindowTitle(QStringLiteral("Seleccione las fechas a incluir en el reporte..."));
    QWidget* area = pnlMain();

    m_gbRango = Grupo(area, QStringLiteral("gbRango"), QStringLiteral("Rango:"));
    m_gbRango->setFixedHeight(78);
    m_edFechaInicio = new QDateEdit(m_gbRango);
    m_edFechaInicio->setObjectName(QStringLiteral("edFechaInicio"));
    m_edFechaTermino = new QDateEdit(m_gbRango);
    m_edFechaTermino->setObjectName(QStringLiteral("edFechaTermino"));
    for (QDateEdit* e : {m_edFechaInicio, m_edFechaTermino}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    m_edFechaInicio->setGeometry(10, 42, 140, 24);
    m_edFechaTermino->setGeometry(160, 42, 140, 24);
    m_lblFechaInicio = Etiqueta(m_gbRango, QStringLiteral("Fecha de inicio:"), m_edFechaInicio,
                                QStringLiteral("lblFechaInicio"));
    m_lblFechaInicio->setGeometry(10, 22, 140, 18);
    m_lblFechaTermino = Etiqueta(m_gbRango, QStringLiteral("Fecha de termino:"), m_edFechaTermino,
                                 QStringLiteral("lblFechaTermino"));
    m_lblFechaTermino->setGeometry(160, 22, 140, 18);

    m_gbHoras = Grupo(area, QStringLiteral("gbHoras"), QStringLiteral("Horas:"));
    m_gbHoras->setFixedHeight(78);
    m_edHoraInicio = new QTimeEdit(m_gbHoras);
    m_edHoraInicio->setObjectName(QStringLiteral("edHoraInicio"));
    m_edHoraFin = new QTimeEdit(m_gbHoras);
    m_edHoraFin->setObjectName(QStringLiteral("edHoraFin"));
    for (QTimeEdit* e : {m_edHoraInicio, m_edHoraFin})
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_edHoraInicio->setGeometry(10, 42, 140, 24);
    m_edHoraFin->setGeometry(160, 42, 140, 24);
    m_lblHoraInicio = Etiqueta(m_gbHoras, QStringLiteral("Inicio:"), m_edHoraInicio,
                               QStringLiteral("lblHoraInicio"));
    m_lblHoraInicio->setGeometry(10, 22, 140, 18);
    m_lblHoraFin =
        Etiqueta(m_gbHoras, QStringLiteral("Fin:"), m_edHoraFin, QStringLiteral("lblHoraFin"));
    m_lblHoraFin->setGeometry(160, 22, 140, 18);

    m_gbDias = Grupo(area, QStringLiteral("gbDias"), QStringLiteral("Dias:"));
    m_gbDias->setFixedHeight(52);
    const QStringList dias = {QStringLiteral("Lunes"),     QStringLiteral("Martes"),
                              QStringLiteral("Miercoles"), QStringLiteral("Jueves"),
                              QStringLiteral("Viernes"),   QStringLiteral("Sabado"),
                              QStringLiteral("Domingo")};
    auto* capaDias = new QHBoxLayout(m_gbDias);
    capaDias->setContentsMargins(10, 4, 10, 4);
    // Index 0 is Monday and 6 is Sunday, matching Parametros().Dias. Object names are "chk" plus
    // the day, such as chkLunes. Every day starts checked.
    for (int d = 0; d < 7; ++d) {
        m_dias[d] = new QCheckBox(dias[d], m_gbDias);
        m_dias[d]->setObjectName(QStringLiteral("chk") + dias[d]);
        m_dias[d]->setChecked(true);
        capaDias->addWidget(m_dias[d]);
    }

    m_gbUsuarios = Grupo(area, QStringLiteral("gbUsuarios"), QStringLiteral("Usuario(s):"));
    m_gbRoles = Grupo(area, QStringLiteral("gbRoles"), QStringLiteral("Rol(es) de artista(s)"));
    m_gbArtistas = Grupo(area, QStringLiteral("gbArtistas"), QStringLiteral("Artista(s):"));
    for (QGroupBox* g : {m_gbUsuarios, m_gbRoles, m_gbArtistas})
        g->setFixedHeight(56);
    m_lcbUsuarios = Lista(m_gbUsuarios, QStringLiteral("lcbUsuarios"));
    m_lcbRoles = Lista(m_gbRoles, QStringLiteral("lcbRoles"));
    m_lcbArtistas = Lista(m_gbArtistas, QStringLiteral("lcbArtistas"));

    m_chkOpcion = new QCheckBox(area);
    m_chkOpcion->setObjectName(QStringLiteral("chkOpcion"));
    m_chkOpcion->hide();

    Conectar(m_edFechaInicio, &QDateEdit::dateChanged, this, [this](const QDate& fecha) {
        // m_actualizando is set while MostrarFechas writes the editors, so programmatic changes
        // are not fed back into the parameters.
        if (m_actualizando)
            return;
        m_flujo->Parametros().CambiarFechaInicio(fecha);
        // Both editors are reloaded from the parameters. Any change CambiarFechaInicio makes to
        // the end date therefore shows as well.
        MostrarFechas();
    });
    Conectar(m_edFechaTermino, &QDateEdit::dateChanged, this, [this](const QDate& fecha) {
        if (!m_actualizando)
            m_flujo->Parametros().CambiarFechaTermino(fecha);
    });
    MostrarFechas();
    m_edHoraInicio->setTime(m_flujo->Parametros().HoraInicio());
    m_edHoraFin->setTime(m_flujo->Parametros().HoraFin());
}

TfrmReportesFechas::~TfrmReportesFechas() = default;

void TfrmReportesFechas::MostrarFechas()
{
    // The guard must be set around both setDate calls. Without it, each call would re-enter the
    // dateChanged handlers.
    m_actualizando = true;
    m_edFechaInicio->setDate(m_flujo->Parametros().FechaInicio());
    m_edFechaTermino->setDate(m_flujo->Parametros().FechaTermino());
    m_actualizando = false;
}

void TfrmReportesFechas::AsignarOpciones(int opciones)
{
    // The rules keep the dates and hours shown so far.
    m_flujo->AsignarOpciones(opciones);

    const bool inicio = opciones & orFechaInicio;
    const bool termino = opciones & orFechaTermino;
    const bool horaInicio = opciones & orHoraInicio;
    const bool horaFin = opciones & orHoraFin;
    // One date (or hour) alone goes at the left with the plain label.
    m_edFechaInicio->setVisible(inicio);
    m_lblFechaInicio->setVisible(inicio);
    m_edFechaTermino->setVisible(termino);
    m_lblFechaTermino->setVisible(termino);
    // When only one of the two dates is asked for, its editor and label move to the left column
    // and the label reads "Fecha".
    if (inicio != termino) {
        QDateEdit* e = inicio ? m_edFechaInicio : m_edFechaTermino;
        QLabel* l = inicio ? m_lblFechaInicio : m_lblFechaTermino;
        e->move(10, 42);
        l->move(10, 22);
        l->setText(QStringLiteral("Fecha"));
    }
    m_edHoraInicio->setVisible(horaInicio);
    m_lblHoraInicio->setVisible(horaInicio);
    m_edHoraFin->setVisible(horaFin);
    m_lblHoraFin->setVisible(horaFin);
    if (horaInicio != horaFin) {
        QTimeEdit* e = horaInicio ? m_edHoraInicio : m_edHoraFin;
        QLabel* l = horaInicio ? m_lblHoraInicio : m_lblHoraFin;
        e->move(10, 42);
        l->move(10, 22);
        l->setText(QStringLiteral("Hora"));
    }

    // The groups one under the other, 8 pixels apart, in this order.
    const std::pair<QWidget*, bool> grupos[] = {
        {m_gbRango, inicio || termino},           {m_gbHoras, horaInicio || horaFin},
        {m_gbDias, bool(opciones & orDias)},      {m_gbUsuarios, bool(opciones & orUsuarios)},
        {m_gbRoles, bool(opciones & orRoles)},    {m_gbArtistas, bool(opciones & orArtistas)},
        {m_chkOpcion, bool(opciones & orOpcion)},
    };
    // Visible groups are stacked top down, each 8 pixels below the last. For example, a range plus
    // weekdays gives the range at y 8 (height 78), the days at y 94 (height 52), a final y of 146,
    // a width of 550, group widths of 534 and a window of 550 by 229.
    int ancho = kAnchoInicial;
    int y = 0;
    for (const auto& [g, mostrar] : grupos) {
        g->setVisible(mostrar);
        if (!mostrar)
            continue;
        ancho = std::max(ancho, g == m_gbDias ? kAnchoDias : kAnchoGrupo);
        y += kSeparacion;
        g->move(kSeparacion, y);
        // The option check box counts a fixed 20 pixels instead of its widget height.
        y += g == m_chkOpcion ? 20 : g->height();
    }
    for (const auto& [g, mostrar] : grupos)
        if (mostrar && g != m_chkOpcion)
            g->setFixedWidth(ancho - 2 * kSeparacion);
    setFixedSize(ancho, y + kAltoExtra);

    // Lists are filled only for the groups that are shown. They are queried again on each call.
    if (opciones & orUsuarios)
        LlenarLista(m_lcbUsuarios, orUsuarios);
    if (opciones & orRoles)
        LlenarLista(m_lcbRoles, orRoles);
    if (opciones & orArtistas)
        LlenarLista(m_lcbArtistas, orArtistas);
}

void TfrmReportesFechas::AsignarSQLDeListas(const QString& sql)
{
    m_flujo->AsignarSQLDeListas(sql);
}

const TParametrosReporte& TfrmReportesFechas::Parametros() const
{
    return m_flujo->Parametros();
}

void TfrmReportesFechas::LlenarLista(QComboBox* lista, TOpcionReporte opcion)
{
    // List column Nombre (the second field), key ID (the first).
    TOpcionesLista opciones;
    // The list query uses the window's connection and the flow's SQL for that option. SinFalla
    // wraps the lookup so a failure there is handled inside it.
    SinFalla(
        [&] { opciones = OpcionesDeConsulta(ObtenerConeccion(), m_flujo->SQLDeLista(opcion)); });
    LlenarCombo(lista, opciones);
    // The entry holding the "all" value is preselected. If no entry has it, the index becomes -1
    // and LeerEditores reads 0 for that list.
    const int todos = lista->findData(TParametrosReporte::Todos);
    lista->setCurrentIndex(todos);
}

void TfrmReportesFechas::AsignarValores(const QDate& inicio, const QDate& termino,
                                        const QTime& horaInicio, const QTime& horaFin)
{
    // The parameters receive the caller's values first. The editors are then loaded back from the
    // parameters, not from the arguments.
    m_flujo->Parametros().AsignarValoresDelLlamador(inicio, termino, horaInicio, horaFin);
    MostrarFechas();
    m_edHoraInicio->setTime(m_flujo->Parametros().HoraInicio());
    m_edHoraFin->setTime(m_flujo->Parametros().HoraFin());
}

void TfrmReportesFechas::LeerEditores()
{
    TParametrosReporte& p = m_flujo->Parametros();
    p.CambiarHoraInicio(m_edHoraInicio->time());
    p.CambiarHoraFin(m_edHoraFin->time());
    // A list with no selection counts as 0. Otherwise the selected entry's stored ID is used.
    auto elegido = [](QComboBox* c) {
        return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
    };
    p.Usuario = elegido(m_lcbUsuarios);
    p.Rol = elegido(m_lcbRoles);
    p.Artista = elegido(m_lcbArtistas);
    for (int d = 0; d < 7; ++d)
        p.Dias[d] = m_dias[d]->isChecked();
    p.Opcion = m_chkOpcion->isChecked();
}

int PedirFechasYHorasDeReporte(QDate& inicio, QDate& fin, const QString& sqlLista,
                               const QString& caption, int opciones, QTime& horaFin,
                               QTime& horaInicio)
{
    std::unique_ptr<TfrmReportesFechas> forma(TFrmBase::Crear<TfrmReportesFechas>(nullptr));
    if (!caption.isEmpty())
        forma->setWindowTitle(caption);
    forma->AsignarSQLDeListas(sqlLista);
    // The list SQL must be set before the options, because AsignarOpciones fills the lists from
    // it. The values come last so they are shown in the laid-out editors.
    forma->AsignarOpciones(opciones);
    forma->AsignarValores(inicio, fin, horaInicio, horaFin);
    // The caller's dates and hours are written back only on OK. Otherwise -1 is returned and they
    // are left untouched.
    if (forma->exec() != mrOk)
        return -1;
    const TParametrosReporte& p = forma->Parametros();
    inicio = p.FechaInicio();
    fin = p.FechaTermino();
    horaInicio = p.HoraInicio();
    horaFin = p.HoraFin();
    return p.Resultado();
}

int PedirFechasDeReporte(QDate& inicio, QDate& fin, const QString& sqlLista, const QString& caption,
                         int opciones)
{
    // The hours go in as null times, and whatever hours the dialog produces are discarded.
    QTime horaFin, horaInicio;
    return PedirFechasYHorasDeReporte(inicio, fin, sqlLista, caption, opciones, horaFin,
                                      horaInicio);
}

/*
 * Window that charts the most-programmed songs for a chosen period as coloured bars, with its own
 * multi-column legend under the chart. The spin box (how many songs) and the four period radio
 * buttons sit in the button strip. Each of them calls Graficar, which takes a title and SQL from
 * GraficaProgramaciones, runs the SQL on a query connected on first use and turns each result row
 * into one bar set. LlenarLeyenda then rebuilds the legend grid from the bars' colours and names.
 * FormCreate draws the first chart.
 */
#include "GraficoProgramacionesFrm.h"

#include "ControlesVentana.h"
#include "ReportesZEL.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {
// Distinct colours of the bars, in turn.
QColor ColorDeBarra(int i)
{
    // Twelve base colours. Index i picks colours[i % 12], and each later round of twelve is
    // lightened by a further 25 percent.
    static const QColor colores[] = {
        QColor(0xE5, 0x39, 0x35), QColor(0x1E, 0x88, 0xE5), QColor(0x43, 0xA0, 0x47),
        QColor(0xFB, 0x8C, 0x00), QColor(0x8E, 0x24, 0xAA), QColor(0x00, 0xAC, 0xC1),
        QColor(0xFD, 0xD8, 0x35), QColor(0x6D, 0x4C, 0x41), QColor(0xD8, 0x1B, 0x60),
        QColor(0x3F, 0x51, 0xB5), QColor(0x7C, 0xB3, 0x42), QColor(0x54, 0x6E, 0x7A),
    };
    constexpr int n = int(std::size(colores));
    // For i = 13: base index 1, round 1, lighter(125). For i below 12 the factor is 100, which
    // returns the colour unchanged.
    const QColor base = colores[i % n];
    // Past the first round, lighter shades keep them apart.
    return base.lighter(100 + 25 * (i / n));
}

// Legend entries stacked in one grid column pair before the legend starts the next pair.
constexpr int kFilasDeLeyenda = 20;
} // namespace

TfrmGraficoProgramaciones::TfrmGraficoProgramaciones(QWidget* owner, const QDate& hoy)
    : TFrmBtnPanel(owner)
    , m_hoy(hoy)
{
    setObjectName(QStringLiteral("frmGraficoProgramaciones"));
    setWindowTitle(QStringLiteral("Canciones más programadas"));
    resize(900, 640);

    auto* grafica = new QChart();
    // The chart's own legend squeezes long names into one line; ours lists them in rows.
    grafica->legend()->setAlignment(Qt::AlignBottom);
    grafica->legend()->setVisible(false);
    QFont titulo = grafica->titleFont();
    titulo.setBold(true);
    titulo.setPointSize(titulo.pointSize() + 2);
    grafica->setTitleFont(titulo);
    m_vista = new QChartView(grafica, pnlMain());
    m_vista->setObjectName(QStringLiteral("DBChart"));
    m_vista->setRenderHint(QPainter::Antialiasing);
    auto* capa = new QVBoxLayout(pnlMain());
    capa->setContentsMargins(6, 6, 6, 6);
    capa->addWidget(m_vista, 1);
    m_leyenda = new QWidget(pnlMain());
    m_leyenda->setObjectName(QStringLiteral("pnlLeyenda"));
    // The grid layout is owned by m_leyenda; LlenarLeyenda reaches it through layout() and fills
    // it.
    new QGridLayout(m_leyenda);
    capa->addWidget(m_leyenda);

    // The query starts with no connection; Graficar assigns one from ObtenerConeccion the first
    // time it runs.
    m_qry = new TTSMZQuery(nullptr, this);
    m_qry->setObjectName(QStringLiteral("qryGrafica"));
    m_qry->Tag = TEnlaceConeccion::TomarSinAbrir;

    auto* etiqueta = new QLabel(QStringLiteral("Mostrar:"), pnlBotones());
    etiqueta->setObjectName(QStringLiteral("lblMostrar"));
    QPalette blanco = etiqueta->palette();
    blanco.setColor(QPalette::WindowText, Qt::white);
    etiqueta->setPalette(blanco);
    m_seCantidad = new QSpinBox(pnlBotones());
    m_seCantidad->setObjectName(QStringLiteral("seCantidadMostrar"));
    // From 5 to 1000 songs can be shown, 10 by default.
    m_seCantidad->setRange(5, 1000);
    m_seCantidad->setValue(10);
    etiqueta->setBuddy(m_seCantidad);
    auto radio = [this, &blanco](const QString& nombre, const QString& texto) {
        auto* r = new QRadioButton(texto, pnlBotones());
        r->setObjectName(nombre);
        r->setPalette(blanco);
        return r;
    };
    m_rbSemanal = radio(QStringLiteral("rbTocadasSemanal"), QStringLiteral("Semanal"));
    m_rbQuincenal = radio(QStringLiteral("rbTocadasQuincenal"), QStringLiteral("Quincenal"));
    m_rbMensual = radio(QStringLiteral("rbTocadasMensual"), QStringLiteral("Mensual"));
    m_rbAnual = radio(QStringLiteral("rbTocadasAnual"), QStringLiteral("Anual"));
    m_rbSemanal->setChecked(true);
    QAction* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    Conectar(cerrar, &QAction::triggered, this, &TfrmGraficoProgramaciones::close);

    QHBoxLayout* botones = CapaBotones();
    botones->insertWidget(0, etiqueta);
    botones->insertWidget(1, m_seCantidad);
    botones->insertWidget(2, m_rbSemanal);
    botones->insertWidget(3, m_rbQuincenal);
    botones->insertWidget(4, m_rbMensual);
    botones->insertWidget(5, m_rbAnual);
    botones->insertStretch(6, 1);
    LlenarTiraDeBotones(this, {}, {TBotonTira(cerrar, {}, 81, true)});

    // Connected to clicked, which setChecked does not emit; clicking the button that is already
    // checked still redraws.
    for (QRadioButton* r : {m_rbSemanal, m_rbQuincenal, m_rbMensual, m_rbAnual})
        Conectar(r, &QRadioButton::clicked, this, [this] { Graficar(); });
    // Changes to the value before the form is initialised run no query, because Inicializada
    // guards them; FormCreate draws the first chart.
    Conectar(m_seCantidad, &QSpinBox::valueChanged, this, [this] {
        if (Inicializada())
            Graficar();
    });
}

TfrmGraficoProgramaciones::~TfrmGraficoProgramaciones() = default;

QChart* TfrmGraficoProgramaciones::Grafica() const
{
    return m_vista->chart();
}

void TfrmGraficoProgramaciones::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    Graficar();
}

TPeriodoGrafica TfrmGraficoProgramaciones::Periodo() const
{
    // The first checked button in this order decides; with none checked the period is weekly.
    if (m_rbQuincenal->isChecked())
        return TPeriodoGrafica::Quincenal;
    if (m_rbMensual->isChecked())
        return TPeriodoGrafica::Mensual;
    if (m_rbAnual->isChecked())
        return TPeriodoGrafica::Anual;
    return TPeriodoGrafica::Semanal;
}

void TfrmGraficoProgramaciones::Graficar()
{
    // When the date given at construction is invalid, each redraw uses the current date.
    const QDate hoy = m_hoy.isValid() ? m_hoy : QDate::currentDate();
    const TGrafica g = GraficaProgramaciones(Periodo(), m_seCantidad->value(), hoy);
    QChart* grafica = Grafica();
    // The old series is removed and the new title set before the query runs. When SinFalla reports
    // failure, the method returns and the chart keeps the title but has no bars.
    grafica->removeAllSeries();
    grafica->setTitle(g.Titulo);
    TGuardaCursorEspera cursor;
    if (!SinFalla([&] {
            m_qry->Close();
            if (!m_qry->Connection())
                m_qry->SetConnection(ObtenerConeccion());
            m_qry->SetSQL(g.SQL);
            m_qry->Open();
        }))
        return;
    // One set per song: each bar its own colour and its own legend entry.
    auto* serie = new QBarSeries();
    serie->setObjectName(QStringLiteral("serTocadas"));
    QList<std::pair<QColor, QString>> leyenda;
    int i = 0;
    // Rows are read in query order. Each row becomes one QBarSet with a single value, so all bars
    // share one category and stand side by side, coloured by their position.
    while (!m_qry->Eof()) {
        const QString cancion = m_qry->FieldByName(QStringLiteral("Cancion")).AsString();
        auto* barra = new QBarSet(cancion);
        barra->append(m_qry->FieldByName(QStringLiteral("Tocadas")).AsFloat());
        barra->setColor(ColorDeBarra(i++));
        // darker(130) divides the fill's brightness by 1.3 for the bar's outline.
        barra->setBorderColor(barra->color().darker(130));
        barra->setLabelColor(Qt::black);
        serie->append(barra);
        leyenda.append({barra->color(), cancion});
        m_qry->Next();
    }
    serie->setLabelsVisible(true);
    serie->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    grafica->addSeries(serie);
    // The axes are created only after addSeries, so that they fit the new series.
    grafica->createDefaultAxes();
    // No bottom axis: the songs are named in the legend.
    for (QAbstractAxis* eje : grafica->axes(Qt::Horizontal))
        eje->setVisible(false);
    for (QAbstractAxis* eje : grafica->axes(Qt::Vertical))
        if (auto* valores = qobject_cast<QValueAxis*>(eje)) {
            valores->setLabelFormat(QStringLiteral("%d"));
            // The value axis starts at 0 with integer labels; applyNiceNumbers then rounds its
            // range to tidy tick steps.
            valores->setMin(0);
            valores->applyNiceNumbers();
        }
    LlenarLeyenda(leyenda);
}

void TfrmGraficoProgramaciones::LlenarLeyenda(const QList<std::pair<QColor, QString>>& filas)
{
    auto* capa = static_cast<QGridLayout*>(m_leyenda->layout());
    // Every previous swatch and name is removed and its widget deleted, so redraws do not pile up
    // entries.
    while (QLayoutItem* item = capa->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    capa->setContentsMargins(12, 0, 12, 4);
    capa->setHorizontalSpacing(6);
    capa->setVerticalSpacing(2);
    for (int i = 0; i < filas.size(); ++i) {
        // Entries fill each column pair top to bottom. For i = 25: row 25 % 20 = 5, swatch in grid
        // column (25 / 20) * 2 = 2 and name in column 3.
        const int fila = i % kFilasDeLeyenda, columna = (i / kFilasDeLeyenda) * 2;
        auto* muestra = new QLabel(m_leyenda);
        muestra->setFixedSize(12, 12);
        // With autoFillBackground the empty label paints its Window colour, which makes it a
        // 12-pixel colour swatch.
        muestra->setAutoFillBackground(true);
        QPalette p = muestra->palette();
        p.setColor(QPalette::Window, filas[i].first);
        muestra->setPalette(p);
        auto* nombre = new QLabel(filas[i].second, m_leyenda);
        nombre->setObjectName(QStringLiteral("lblLeyenda%1").arg(i + 1));
        capa->addWidget(muestra, fila, columna);
        capa->addWidget(nombre, fila, columna + 1);
    }
    // A stretch on the column after the last used one takes the spare width, so the entries stay
    // packed to the left.
    capa->setColumnStretch(capa->columnCount(), 1);
    // With no rows the legend is hidden and takes no space.
    m_leyenda->setVisible(!filas.isEmpty());
}

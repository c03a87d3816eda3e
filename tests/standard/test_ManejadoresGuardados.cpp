// Every handler of a window is connected the one way (Conectar, Guardado: TrabajoVentana.h), so
// that none leaves a failure to the last guard. The windows' sources (every `forms` folder under
// src/, and app/) are read: a raw connection may only pass an event on to one of Qt's own slots
// that raise nothing.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Qt's own slots a raw connection may name. They raise nothing of ours: `trigger` and `click`
// hand the event to an action or a button, whose own handlers are connected the one way; the
// others only change how a control looks.
const QStringList& SlotsDeQtPermitidos()
{
    static const QStringList permitidos = {
        QStringLiteral("&QAction::trigger"),   QStringLiteral("&QAbstractButton::click"),
        QStringLiteral("&QPushButton::click"), QStringLiteral("&QWidget::setEnabled"),
        QStringLiteral("&QLabel::setText"),    QStringLiteral("qOverload<>(&QWidget::update)"),
    };
    return permitidos;
}

bool EsDeIdentificador(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The source with comments and the contents of string and character literals blanked (line ends
// kept), so that only code is read.
QString SoloCodigo(const QString& fuente)
{
    QString r = fuente;
    const qsizetype n = r.size();
    const auto blanquear = [&r](qsizetype desde, qsizetype hasta) {
        for (qsizetype k = desde; k < hasta; ++k)
            if (r[k] != u'\n')
                r[k] = u' ';
    };
    qsizetype i = 0;
    while (i < n) {
        if (fuente.mid(i, 2) == QLatin1String("//")) {
            qsizetype fin = fuente.indexOf(u'\n', i);
            fin = fin < 0 ? n : fin;
            blanquear(i, fin);
            i = fin;
        } else if (fuente.mid(i, 2) == QLatin1String("/*")) {
            qsizetype fin = fuente.indexOf(QLatin1String("*/"), i + 2);
            fin = fin < 0 ? n : fin + 2;
            blanquear(i, fin);
            i = fin;
        } else if (fuente[i] == u'R' && fuente.mid(i + 1, 1) == QLatin1String("\"") &&
                   (i == 0 || !EsDeIdentificador(fuente[i - 1]))) {
            const qsizetype abre = fuente.indexOf(u'(', i + 2);
            const QString cierre = u')' + fuente.mid(i + 2, abre - i - 2) + u'"';
            qsizetype fin = fuente.indexOf(cierre, abre);
            fin = fin < 0 ? n : fin + cierre.size();
            blanquear(i + 2, fin - 1);
            i = fin;
        } else if (fuente[i] == u'"' || fuente[i] == u'\'') {
            const QChar comilla = fuente[i];
            qsizetype j = i + 1;
            while (j < n && fuente[j] != comilla && fuente[j] != u'\n')
                j += fuente[j] == u'\\' ? 2 : 1;
            blanquear(i + 1, std::min(j, n));
            i = j + 1;
        } else {
            ++i;
        }
    }
    return r;
}

// The arguments of the call whose "(" is at `abre`, each trimmed, at the outer level only; `fin`
// gets the position of its ")".
QStringList Argumentos(const QString& codigo, qsizetype abre, qsizetype& fin)
{
    QStringList args;
    int profundidad = 0;
    qsizetype desde = abre + 1;
    for (qsizetype i = abre; i < codigo.size(); ++i) {
        const QChar c = codigo[i];
        if (c == u'(' || c == u'[' || c == u'{') {
            ++profundidad;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--profundidad == 0) {
                args << codigo.mid(desde, i - desde).trimmed();
                fin = i;
                return args;
            }
        } else if (c == u',' && profundidad == 1) {
            args << codigo.mid(desde, i - desde).trimmed();
            desde = i + 1;
        }
    }
    fin = codigo.size();
    return args;
}

QString SinEspacios(QString texto)
{
    texto.remove(QRegularExpression(QStringLiteral("\\s")));
    return texto;
}

// Why the call of `nombre` with these arguments runs a handler unguarded; empty when it does not.
QString RazonSinGuarda(const QString& nombre, const QStringList& args)
{
    if (nombre == QLatin1String("connect")) {
        // connect(emitter, signal, receiver, slot[, type]); without a receiver the handler has
        // no context either.
        if (args.size() < 4)
            return QStringLiteral("connect sin receptor: use Conectar");
        if (!SlotsDeQtPermitidos().contains(SinEspacios(args[3])))
            return QStringLiteral("connect a un manejador: use Conectar");
        return {};
    }
    // QTimer::singleShot, QMetaObject::invokeMethod, QTimer::callOnTimeout: the callable given
    // is guarded.
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("Guardado(")))
            return {};
    return nombre + QStringLiteral(" con un manejador sin Guardado");
}

// Each call of the source that connects a handler without the guard: "<line>: <reason>: <call>".
QStringList ManejadoresSinGuarda(const QString& fuente)
{
    static const QRegularExpression llamada(
        QStringLiteral("(?<![A-Za-z0-9_])(connect|singleShot|invokeMethod|callOnTimeout)\\s*\\("));
    const QString codigo = SoloCodigo(fuente);
    QStringList r;
    for (auto it = llamada.globalMatch(codigo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        qsizetype fin = 0;
        const QStringList args = Argumentos(codigo, m.capturedEnd() - 1, fin);
        const QString razon = RazonSinGuarda(m.captured(1), args);
        if (razon.isEmpty())
            continue;
        const int linea = int(codigo.left(m.capturedStart()).count(u'\n')) + 1;
        r << QStringLiteral("%1: %2: %3")
                 .arg(linea)
                 .arg(razon,
                      fuente.mid(m.capturedStart(), fin + 1 - m.capturedStart()).simplified());
    }
    return r;
}

// The windows' sources: every file of a `forms` folder under src/, and app/. TrabajoVentana.h,
// where the one way is built on QObject::connect, is left out.
QStringList FuentesDeVentanas(const QString& raiz)
{
    QStringList archivos;
    for (const QString& carpeta : {QStringLiteral("src"), QStringLiteral("app")}) {
        QDirIterator it(raiz + u'/' + carpeta, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString ruta = it.next();
            const QString relativa = QDir(raiz).relativeFilePath(ruta);
            if (carpeta == QLatin1String("src") && !relativa.contains(QLatin1String("/forms/")))
                continue;
            if (relativa == QLatin1String("src/standard/forms/TrabajoVentana.h"))
                continue;
            archivos << relativa;
        }
    }
    archivos.sort();
    return archivos;
}

struct TCasoFuente
{
    const char* nombre;
    const char* fuente;
    int sinGuarda;
};

void PrintTo(const TCasoFuente& c, std::ostream* os)
{
    *os << c.nombre;
}

class ManejadoresGuardadosCaso : public ::testing::TestWithParam<TCasoFuente>
{
};

} // namespace

// What the check takes for a handler connected without the guard, and what it lets through.
TEST_P(ManejadoresGuardadosCaso, SeReconoce)
{
    const TCasoFuente& c = GetParam();
    const QStringList halladas = ManejadoresSinGuarda(QString::fromUtf8(c.fuente));
    EXPECT_EQ(halladas.size(), c.sinGuarda) << halladas.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ManejadoresGuardados, ManejadoresGuardadosCaso,
    ::testing::Values(
        TCasoFuente{"lambda", "connect(b, &QPushButton::clicked, this, [this] { Guardar(); });", 1},
        TCasoFuente{"metodo", "QObject::connect(b, &QPushButton::clicked, this, &TFrm::Guardar);",
                    1},
        TCasoFuente{"sin_receptor", "connect(b, &QPushButton::clicked, [] { Guardar(); });", 1},
        TCasoFuente{"en_varias_lineas",
                    "connect(lista,\n  &QListWidget::currentRowChanged,\n  this,\n"
                    "  [this](int f) { if (f > 0) { Mostrar(f, g(1, 2)); } });",
                    1},
        TCasoFuente{"conectar", "Conectar(b, &QPushButton::clicked, this, &TFrm::Guardar);", 0},
        TCasoFuente{"conectar_global", "::Conectar(b, &QPushButton::clicked, this, [this] {});", 0},
        TCasoFuente{"slot_de_qt", "connect(b, &QPushButton::clicked, accion, &QAction::trigger);",
                    0},
        TCasoFuente{
            "slot_de_qt_con_espacios",
            "connect(barra, &QScrollBar::valueChanged, pie,\n qOverload<>( &QWidget::update "
            "));",
            0},
        TCasoFuente{"cerrar_llega_a_la_ventana",
                    "connect(b, &QPushButton::clicked, this, &QWidget::close);", 1},
        TCasoFuente{"desconectar", "m_hilo->disconnect(this); obj.disconnect(a, b, c, d);", 0},
        TCasoFuente{"comentario",
                    "// connect(b, &QPushButton::clicked, this, [this] {});\n"
                    "/* connect(a, b, c, d); */",
                    0},
        TCasoFuente{"texto", "Log(\"connect(a, b, c, d)\"); char c = '(';", 0},
        TCasoFuente{"temporizador", "QTimer::singleShot(0, this, [this] { Ajustar(); });", 1},
        TCasoFuente{"temporizador_guardado",
                    "QTimer::singleShot(0, this, Guardado([this] { Ajustar(); }));", 0},
        TCasoFuente{"llamada_en_cola",
                    "QMetaObject::invokeMethod(\n menu, [menu] { menu->show(); },\n "
                    "Qt::QueuedConnection);",
                    1},
        TCasoFuente{"llamada_en_cola_guardada",
                    "QMetaObject::invokeMethod(menu, Guardado([menu] { menu->show(); }), "
                    "Qt::QueuedConnection);",
                    0}));

// No window nor app/ connects a handler without the guard.
TEST(ManejadoresGuardados, NingunaVentanaConectaUnManejadorSinGuarda)
{
    const QString raiz = QStringLiteral(ZEL_RAIZ_FUENTES);
    const QStringList archivos = FuentesDeVentanas(raiz);
    // The tree's windows are there: a wrong root reads nothing and proves nothing.
    ASSERT_TRUE(archivos.contains(QStringLiteral("src/standard/forms/ListaDatos.cpp")))
        << raiz.toStdString();
    ASSERT_TRUE(archivos.contains(QStringLiteral("app/main.cpp")));
    QStringList halladas;
    for (const QString& a : archivos) {
        QFile f(raiz + u'/' + a);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << a.toStdString();
        for (const QString& h : ManejadoresSinGuarda(QString::fromUtf8(f.readAll())))
            halladas << a + u':' + h;
    }
    EXPECT_TRUE(halladas.isEmpty()) << halladas.join(u'\n').toStdString();
}

#include "BaseFrm.h"
#include "ZelPruebasVentanas.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window of the program with an editor before the date editors (where Tab starts from).
class EditorFechaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ventana = std::make_unique<TFrmBase>();
        auto* capa = new QVBoxLayout(ventana.get());
        antes = new QLineEdit(ventana.get());
        antes->setObjectName(QStringLiteral("edAntes"));
        fecha = new QDateEdit(ventana.get());
        fecha->setObjectName(QStringLiteral("edFecha"));
        fecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        fecha->setCalendarPopup(true);
        momento = new QDateTimeEdit(ventana.get());
        momento->setObjectName(QStringLiteral("edMomento"));
        momento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
        fin = new QDateEdit(ventana.get());
        fin->setObjectName(QStringLiteral("edFin"));
        fin->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        for (QWidget* w : std::initializer_list<QWidget*>{antes, fecha, momento, fin})
            capa->addWidget(w);
        MostrarVentana(ventana.get());
    }
    void TearDown() override
    {
        ventana.reset();
        LimpiarVentanasDePrueba();
    }

    // Tab from the editor before it: the first section is selected.
    void Tab(QDateTimeEdit* e)
    {
        antes->setFocus();
        QTest::keyClick(antes, Qt::Key_Tab);
        ASSERT_TRUE(e->hasFocus());
    }
    // A click on the section that starts at that character of the text.
    void ClicEn(QDateTimeEdit* e, int caracter)
    {
        auto* linea = e->findChild<QLineEdit*>();
        const QString texto = linea->text();
        const QFontMetrics fm(linea->font());
        const int x = linea->contentsRect().left() + fm.horizontalAdvance(texto.left(caracter)) + 4;
        QTest::mouseClick(linea, Qt::LeftButton, {}, QPoint(x, linea->height() / 2));
    }
    // Leaves the editor, as the user does when done.
    void Salir() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    std::unique_ptr<TFrmBase> ventana;
    QLineEdit* antes = nullptr;
    QDateEdit* fecha = nullptr;
    QDateTimeEdit* momento = nullptr;
    QDateEdit* fin = nullptr;
};

enum class TInicio { Tab, ClicEnElDia, ClicEnElAnio, TodoSeleccionado };

struct CasoFecha
{
    TInicio inicio;
    QDate antes;
    const char* teclas;
    QDate esperada;
};

} // namespace

// A date is typed as in any date field: whole ("15122026"), with separators, day and month of one
// digit, from the section clicked or over the whole text; a day is kept while the month and year
// that make it valid are typed; two digits of a year are a year of the 2000s; Backspace takes
// back a digit.
TEST_F(EditorFechaTest, UnaFechaSeTeclea)
{
    const QDate marzo(2025, 3, 4);
    const QDate febrero(2025, 2, 4);
    const CasoFecha casos[] = {
        {TInicio::Tab, marzo, "15122026", {2026, 12, 15}},
        {TInicio::Tab, marzo, "15/12/2026", {2026, 12, 15}},
        {TInicio::Tab, marzo, "15-12-2026", {2026, 12, 15}},
        {TInicio::Tab, marzo, "1/2/2026", {2026, 2, 1}},
        {TInicio::Tab, marzo, "1.2.26", {2026, 2, 1}},
        {TInicio::Tab, marzo, "15/12/26", {2026, 12, 15}},
        {TInicio::Tab, marzo, "7", {2025, 3, 7}},
        {TInicio::Tab, marzo, "16\b5122026", {2026, 12, 15}},
        {TInicio::Tab, febrero, "31012026", {2026, 1, 31}},
        {TInicio::Tab, febrero, "29022028", {2028, 2, 29}},
        {TInicio::Tab, marzo, "31042026", {2026, 4, 30}},
        {TInicio::ClicEnElDia, marzo, "15122026", {2026, 12, 15}},
        {TInicio::ClicEnElDia, marzo, "15/12/2026", {2026, 12, 15}},
        {TInicio::ClicEnElDia, marzo, "9", {2025, 3, 9}},
        {TInicio::ClicEnElAnio, marzo, "2027", {2027, 3, 4}},
        {TInicio::TodoSeleccionado, marzo, "15122026", {2026, 12, 15}},
        {TInicio::TodoSeleccionado, marzo, "15/12/2026", {2026, 12, 15}},
    };
    for (const CasoFecha& c : casos) {
        fecha->setDate(c.antes);
        switch (c.inicio) {
        case TInicio::Tab:
            Tab(fecha);
            break;
        case TInicio::ClicEnElDia:
            ClicEn(fecha, 0);
            break;
        case TInicio::ClicEnElAnio:
            ClicEn(fecha, 7);
            break;
        case TInicio::TodoSeleccionado:
            Tab(fecha);
            QTest::keyClick(fecha, Qt::Key_A, Qt::ControlModifier);
            break;
        }
        QTest::keyClicks(fecha, QString::fromLatin1(c.teclas));
        Salir();
        EXPECT_EQ(fecha->date().toString(Qt::ISODate), c.esperada.toString(Qt::ISODate))
            << c.teclas << " (inicio " << int(c.inicio) << ", antes "
            << c.antes.toString(Qt::ISODate).toStdString() << ")";
    }
}

// "No date" (the special text at the minimum) takes a typed date; what is not typed comes from
// today. A date and time types through both.
TEST_F(EditorFechaTest, SinFechaYFechaConHora)
{
    fecha->setMinimumDate(QDate(1900, 1, 1));
    fecha->setSpecialValueText(QStringLiteral(" "));
    fecha->setDate(fecha->minimumDate());
    ASSERT_EQ(fecha->text(), QStringLiteral(" "));
    Tab(fecha);
    QTest::keyClicks(fecha, QStringLiteral("15122026"));
    Salir();
    EXPECT_EQ(fecha->date().toString(Qt::ISODate), QStringLiteral("2026-12-15"));

    fecha->setDate(fecha->minimumDate());
    Tab(fecha);
    QTest::keyClicks(fecha, QStringLiteral("3/4"));
    Salir();
    EXPECT_EQ(fecha->date(), QDate(QDate::currentDate().year(), 4, 3))
        << fecha->date().toString(Qt::ISODate).toStdString();

    momento->setDateTime(QDateTime(QDate(2025, 3, 4), QTime(8, 0)));
    momento->setFocus();
    QTest::keyClick(momento, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(momento, QStringLiteral("15/01/2026 10:30"));
    Salir();
    EXPECT_EQ(momento->dateTime().toString(Qt::ISODate), QStringLiteral("2026-01-15T10:30:00"));
}

// The window hears of a typed date once, when it is whole or the typing ends: a start date that
// follows the end date (as the scheduling range keeps start <= end) is not moved by a half-typed
// end date (its day typed, its month not yet).
TEST_F(EditorFechaTest, LaVentanaSabeDeLaFechaTecleadaUnaVez)
{
    fecha->setDate(QDate(2026, 3, 10));
    fin->setDate(QDate(2026, 3, 10));
    QObject::connect(fin, &QDateEdit::dateChanged, fecha, [this](const QDate& d) {
        if (d < fecha->date())
            fecha->setDate(d);
    });
    QSignalSpy avisos(fin, &QDateEdit::dateChanged);
    fin->setFocus();
    QTest::keyClick(fin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(fin, QStringLiteral("05042026"));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0][0].toDate().toString(Qt::ISODate), QStringLiteral("2026-04-05"));
    EXPECT_EQ(fecha->date().toString(Qt::ISODate), QStringLiteral("2026-03-10"));
    // A day alone is heard of when the field is left.
    QTest::keyClick(fin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(fin, QStringLiteral("2"));
    EXPECT_EQ(avisos.size(), 1);
    Salir();
    ASSERT_EQ(avisos.size(), 2);
    EXPECT_EQ(avisos[1][0].toDate().toString(Qt::ISODate), QStringLiteral("2026-04-02"));
    EXPECT_EQ(fecha->date().toString(Qt::ISODate), QStringLiteral("2026-03-10"));
}

/*
 * Tests custom commands stored in the textos table: adding and editing them, refusing repeated or
 * over-long texts, finding the formulas that use one before it is deleted, the command dialog's
 * OK, and a few label and sound-code class helpers. The fixture tests get a connection, a database
 * handle and a scripted dialog object, guion. Its answers are queued before the call that asks.
 * The dialog-flow test runs without the fixture and gives each case its own TDialogosGuion.
 */
#include "ComandosZEL.h"
#include "DisquerasZEL.h"
#include "TsmDBUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "tsmExcepciones.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ComandosTest = ZelBibliotecaTest;

TEST_F(ComandosTest, AgregarSinRepetidosYEditarSinPrueba)
{
    // A fractional duration round-trips as written: 2.5 reads back as "2.5".
    const int hora = AgregarComando(Coneccion(), "@HORA", 2.5);
    // Quotes and a trailing backslash must reach the row literally, so the text is escaped on the
    // way in.
    const int pausa = AgregarComando(Coneccion(), "Pausa 'larga' \\", 0);
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT(texto, '=', Duracion) FROM textos ORDER BY ID"),
              QStringList({"@HORA=2.5", "Pausa 'larga' \\=0"}));
    // The repeat check ignores case: "@hora" is refused because "@HORA" exists, and the message
    // quotes the text as it was typed.
    try {
        AgregarComando(Coneccion(), "@hora", 1);
        ADD_FAILURE() << "a repeated text was added";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "El comando: @hora ya existe.");
    }
    // Editing takes another command's text.
    EditarComando(Coneccion(), pausa, "@HORA", 4);
    // After the edit both rows read "@HORA", each keeping its own ID and duration, so editing
    // skips the repeat check.
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT(ID, '=', texto, '=', Duracion) FROM textos ORDER BY ID"),
              QStringList({QStringLiteral("%1=@HORA=2.5").arg(hora),
                           QStringLiteral("%1=@HORA=4").arg(pausa)}));
}

// Given what the dialog showed, editing writes only what the user changed: a duration or text
// another computer stored meanwhile stays.
TEST_F(ComandosTest, EditarSoloEscribeLoQueCambio)
{
    const int id = AgregarComando(Coneccion(), "@PAUSA", 2);
    const QString guardado =
        QStringLiteral("SELECT CONCAT(texto, '=', Duracion) FROM textos WHERE ID = %1").arg(id);
    // The stored duration becomes 9 while the dialog still shows 2.
    Sql(QStringLiteral("UPDATE textos SET Duracion = 9 WHERE ID = %1").arg(id)); // another computer
    // Only the text differs from what was shown, so only texto is written and the row reads
    // "@PAUSA LARGA=9".
    EditarComando(Coneccion(), id, "@PAUSA LARGA", 2, TComandoMostrado{"@PAUSA", 2});
    EXPECT_EQ(Valor(guardado).toString(), "@PAUSA LARGA=9");
    Sql(QStringLiteral("UPDATE textos SET texto = '@OTRA' WHERE ID = %1").arg(id));
    // The text equals what was shown, so '@OTRA' from the other computer stays, while the duration
    // (9 shown, 3 typed) is written.
    EditarComando(Coneccion(), id, "@PAUSA LARGA", 3, TComandoMostrado{"@PAUSA LARGA", 9});
    EXPECT_EQ(Valor(guardado).toString(), "@OTRA=3");
}

// A text longer than the column is refused instead of being cut.
TEST_F(ComandosTest, TextoMasLargoQueLaColumnaSeRechaza)
{
    // A text of exactly the maximum length is the boundary that must still be stored.
    const QString cabe(LargoMaximoDeComando(), u'x');
    const QString largo = QStringLiteral("Texto: Identificación de la estación");
    // This guards the test itself: if the column were wider, largo would fit and the refusals
    // below would prove nothing.
    ASSERT_GT(largo.size(), LargoMaximoDeComando());
    const int id = AgregarComando(Coneccion(), cabe, 1);
    const QString mensaje = QStringLiteral("El comando: %1 es demasiado largo (%2 caracteres como "
                                           "máximo).")
                                .arg(largo)
                                .arg(LargoMaximoDeComando());
    // Adding and editing go through the same check and give the same message.
    for (const auto& guardar : std::initializer_list<std::function<void()>>{
             [&] { AgregarComando(Coneccion(), largo, 1); },
             [&] { EditarComando(Coneccion(), id, largo, 2); }}) {
        try {
            guardar();
            ADD_FAILURE() << "a text too long was stored";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), mensaje);
        }
    }
    // Only the fitting row exists, and the refused edit left its text and duration of 1 as they
    // were.
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT(texto, '=', Duracion) FROM textos"),
              QStringList{cabe + QStringLiteral("=1")});
}

TEST_F(ComandosTest, ComandoEnUsoSeEncuentraComoLoEscribeElEditorDeFormulas)
{
    const int c = AgregarComando(Coneccion(), "Aviso", 5);
    const int otro = AgregarComando(Coneccion(), "Otro", 5);
    // Formulas 1 and 2 reference c from textos, formula 3 references otro from textos, and formula
    // 3 references c only from audio.
    Sql("INSERT INTO Formulas (ID, Nombre) VALUES (1, 'Zeta'), (2, 'Alfa'), (3, 'Media')");
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (ID_Formula, Tabla, qryEvento) VALUES "
                       "(1, 'textos', 't.id = %1'), (1, 'textos', 'id = %1'), "
                       "(2, 'textos', 'id = %1'), (3, 'textos', 't.id = %2'), "
                       "(3, 'audio', 't.id = %1')")
            .arg(c)
            .arg(otro));
    // Formula 1 matches twice but is listed once, the names come back sorted, and Media is left
    // out because its row naming c is for the audio table.
    EXPECT_EQ(FormulasQueUsanComando(Coneccion(), c), QStringList({"Alfa", "Zeta"}));
    // A command still used by Media cannot be deleted. The message lists each formula on its own
    // line after CRLF, prefixed with "  -".
    EXPECT_FALSE(BorrarComando(Coneccion(), *guion, otro, "Otro"));
    EXPECT_EQ(UltimoMensaje(*guion),
              "No se puede borrar el comando personalizado porque es usado en "
              "las siguientes fórmulas:\r\n  -Media");
    Sql("DELETE FROM Eventos_Formula WHERE ID_Formula = 3");
    // Once the command is unused, deletion asks first, and the queued mrYes answers that question.
    guion->respuestas.push_back(mrYes);
    EXPECT_TRUE(BorrarComando(Coneccion(), *guion, otro, "Otro"));
    EXPECT_EQ(UltimoMensaje(*guion), "¿Desea borrar el comando: Otro?");
    EXPECT_EQ(Columna(Db(), "SELECT texto FROM textos"), QStringList{"Aviso"});
}

// The command dialog's OK as a table: a text the table keeps (accents and signs included) is
// accepted; one with characters past three bytes is refused naming the field (in the error list's
// own casing, as the item forms show it) and the dialog stays on it. Messages go through the
// dialogs given.
TEST(FlujoComandoPersonalizado, UnTextoQueLaTablaNoGuardaSeRechaza)
{
    // Each error message starts with the default errors title followed by a blank line.
    const QString titulo = TituloDeErroresPorOmision() + QStringLiteral("\r\n\r\n");
    const struct
    {
        QString texto;
        QString mensaje; // empty: accepted
    } casos[] = {
        {QStringLiteral("@HORA"), {}},
        {QStringLiteral("Pausa 'larga' \\ ñandú ¿sí?"), {}},
        {QString(), {}},
        {QStringLiteral("Aviso 📢"),
         titulo + QStringLiteral("- El campo \"comando\" tiene caracteres que la base de datos no "
                                 "puede guardar (📢); use sólo letras, números y signos comunes.")},
        {QStringLiteral("🎷 y 🎺"),
         titulo + QStringLiteral("- El campo \"comando\" tiene caracteres que la base de datos no "
                                 "puede guardar (🎷🎺); use sólo letras, números y signos comunes.")},
    };
    // A fresh dialog object per case keeps one case's messages out of the next.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        TDialogosGuion propio(TDialogosGuion::Propio);
        TFlujoComandoPersonalizado flujo(propio);
        flujo.Texto = c.texto;
        // Accepting returns mrOk. A refusal returns mrNone, so the dialog stays open, and it
        // focuses edTexto. Empty text is accepted here.
        EXPECT_EQ(flujo.Aceptar(), c.mensaje.isEmpty() ? mrOk : mrNone);
        EXPECT_EQ(propio.TextosDeMensajes(),
                  c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
        EXPECT_EQ(flujo.EditorAEnfocar(), c.mensaje.isEmpty() ? QString() : QString("edTexto"));
    }
}

TEST_F(ComandosTest, CancionesDeLaDisqueraSinTipo2NiSinDisquera)
{
    Sql("INSERT INTO Disqueras (ID, Nombre) VALUES (7, 'Sello')");
    const int uno = Cancion("Uno");
    const int dos = Cancion("Dos");
    Cancion("Tres");
    // uno gets TipoAudio 2, dos gets 1, and both get label 7, while Tres keeps no label.
    Sql(QStringLiteral("UPDATE Audio SET ID_Disquera = 7, TipoAudio = IF(ID = %1, 2, 1) WHERE ID "
                       "IN (%1, %2)")
            .arg(uno)
            .arg(dos));
    // Only dos is listed, because type-2 songs and songs without the label are excluded.
    EXPECT_EQ(Columna(Db(), SQLCancionesDeDisquera(7)), QStringList{QString::number(dos)});
    TColumnDefinitionArray columnas;
    ClaseCodigoSonoro().GetColumnDefinitions(columnas);
    // The sound-code class defines exactly two columns, the second one a color.
    ASSERT_EQ(columnas.size(), 2u);
    EXPECT_EQ(columnas[1].DataType, TTipoColumna::Color);
    EXPECT_EQ(ClaseDisquera().NombreDefinido(), "la disquera");
    EXPECT_EQ(ClaseCodigoSonoro().GetItemNamePlural(), "códigos sonoros");
}

} // namespace

/*
 * Exercises the stored functions, the procedure and the triggers of a broadcaster database copied
 * from the station template. The fixture seeds four artists covering each gender value (including
 * NULL), three songs lasting 200, 100 and 300 seconds, and two categories, one with no color. Each
 * test links songs to artists or categories through plain SQL. It then reads function results, or
 * columns that triggers keep up to date, such as Audio.Genero, Categorias.DuracionPromedio, GUIDs
 * and copied formula names.
 */
#include "ZelEsquemaTest.h"
#include "ZelTestEstacion.h"

#include <QDate>

// The stored functions, the procedure and the triggers on a fresh broadcaster database.
class RutinasBDZelTest : public ZelEsquemaTest
{
protected:
    // The template copy is asserted, so a failed copy stops the test before the inserts run
    // against a missing schema.
    void SetUp() override
    {
        ZelEsquemaTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
        Sql("INSERT INTO Artistas (ID, Nombre, Genero) VALUES (1,'A','Masculino'), "
            "(2,'B','Femenino'), "
            "(3,'C','Ninguno'), (4,'D',NULL)");
        Sql("INSERT INTO Audio (ID, Clave, Titulo, Duracion) VALUES (10,'K10','Uno',200), "
            "(11,'K11','Dos',100), "
            "(12,'K12','Tres',300)");
        Sql("INSERT INTO Categorias (ID, Descripcion, ColorCategoria) VALUES (1,'Pop',255), "
            "(2,'Rock',NULL)");
    }
    // The parameters come as audio, artist, order, role, separation, but the values are bound in
    // the table's column order. Role 1 acts as the performer role and role 2 as the author role in
    // these tests.
    void Interprete(int audio, int artista, int orden, int rol = 1, int separar = 1)
    {
        Sql(QStringLiteral("INSERT INTO AudioArtistas (ID_Audio, ID_Artista, ID_RolArtista, Orden, "
                           "UsarParaSeparacion) VALUES (%1,%2,%3,%4,%5)")
                .arg(audio)
                .arg(artista)
                .arg(rol)
                .arg(orden)
                .arg(separar));
    }
    QString Texto(const QString& sql) { return Valor(sql).toString(); }
};

// Performers are joined by Orden, not by insertion order, so B (order 1) comes before A, and C's
// role-2 link is left out. A song with no performer gives "Sin interprete", while the per-role
// function gives an empty string.
TEST_F(RutinasBDZelTest, InterpretesEnSuOrden)
{
    Interprete(10, 1, 2);
    Interprete(10, 2, 1);
    Interprete(10, 3, 1, 2); // author
    EXPECT_EQ(Texto("SELECT F_INTERPRETES_DE_AUDIO(10)"), "B / A");
    EXPECT_EQ(Texto("SELECT F_INTERPRETES_DE_AUDIO(11)"), "Sin interprete");
    EXPECT_EQ(Texto("SELECT F_ARTISTAS_DE_AUDIO_POR_ROL(10,2)"), "C");
    EXPECT_EQ(Texto("SELECT F_ARTISTAS_DE_AUDIO_POR_ROL(11,1)"), "");
    EXPECT_EQ(Texto("SELECT F_NOMBRE_DE_ARTISTA(2)"), "B");
    EXPECT_TRUE(Valor("SELECT F_NOMBRE_DE_ARTISTA(99)").isNull());
}

// Links are ordered by role and then by order: B and A as performers, then author C. Passing 1
// keeps only the links flagged for separation, which drops B.
TEST_F(RutinasBDZelTest, ArtistasParaSeparacionPorRolYOrden)
{
    Interprete(10, 3, 1, 2, 1); // author
    Interprete(10, 1, 2, 1, 1);
    Interprete(10, 2, 1, 1, 0); // not for separation
    EXPECT_EQ(Texto("SELECT F_ARTISTAS_DE_AUDIO(10, 0)"), "B / A / C");
    EXPECT_EQ(Texto("SELECT F_ARTISTAS_DE_AUDIO(10, 1)"), "A / C");
    EXPECT_EQ(Texto("SELECT F_ARTISTAS_DE_AUDIO(11, 0)"), "");
}

// Song IDs start at 101. Male plus female gives Ambos, while Ninguno and NULL artists add nothing,
// so Masculino with Ninguno stays Masculino and a song with no links gives Ninguno.
TEST_F(RutinasBDZelTest, GeneroCombinadoDeLosInterpretes)
{
    struct Caso
    {
        QList<int> artistas;
        QString genero;
    };
    const QList<Caso> casos{{{1, 2}, "Ambos"},
                            {{1, 3}, "Masculino"},
                            {{2}, "Femenino"},
                            {{3, 4}, "Ninguno"},
                            {{}, "Ninguno"}};
    int audio = 100;
    for (const Caso& c : casos) {
        Sql(QStringLiteral("INSERT INTO Audio (ID, Clave) VALUES (%1, 'X')").arg(++audio));
        int orden = 0;
        for (int a : c.artistas)
            Interprete(audio, a, ++orden);
        EXPECT_EQ(Texto(QStringLiteral("SELECT F_GENERO_DE_AUDIO_POR_ROL(%1,1)").arg(audio)),
                  c.genero)
            << audio;
        // The insert trigger kept the song's gender.
        EXPECT_EQ(Texto(QStringLiteral("SELECT IFNULL(Genero,'Ninguno') FROM Audio WHERE ID = %1")
                            .arg(audio)),
                  c.genero)
            << audio;
    }
}

// A song's own InterpreteAMostrar wins over its links. Once it is cleared, performers are joined
// by order and authors are skipped.
TEST_F(RutinasBDZelTest, InterpreteAMostrarRespetaElTextoPropio)
{
    Interprete(10, 1, 1);
    Sql("UPDATE Audio SET InterpreteAMostrar = 'Propio' WHERE ID IN (10, 11)");
    EXPECT_EQ(Texto("SELECT F_INTERPRETE_A_MOSTRAR_DE_AUDIO(10)"), "Propio");
    // No performer link: the song's own text still shows.
    EXPECT_EQ(Texto("SELECT F_INTERPRETE_A_MOSTRAR_DE_AUDIO(11)"), "Propio");
    Sql("UPDATE Audio SET InterpreteAMostrar = NULL");
    Interprete(10, 2, 2);
    Interprete(10, 3, 3, 2); // an author is no performer
    EXPECT_EQ(Texto("SELECT F_INTERPRETE_A_MOSTRAR_DE_AUDIO(10)"), "A / B");
    Interprete(11, 3, 1, 2);
    EXPECT_EQ(Texto("SELECT F_INTERPRETE_A_MOSTRAR_DE_AUDIO(11)"), "Sin interprete");
    EXPECT_EQ(Texto("SELECT F_INTERPRETE_A_MOSTRAR_DE_AUDIO(12)"), "Sin interprete");
}

TEST_F(RutinasBDZelTest, CategoriasYColores)
{
    // Rock is linked before Pop, yet the list reads "Pop / Rock". A NULL color and an unknown
    // category both give 16777215.
    Sql("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES (10,2), (10,1)");
    EXPECT_EQ(Texto("SELECT F_CATEGORIAS_DE_AUDIO(10)"), "Pop / Rock");
    EXPECT_EQ(Texto("SELECT F_CATEGORIAS_DE_AUDIO(11)"), "Sin categoría");
    EXPECT_EQ(Texto("SELECT F_NOMBRE_DE_CATEGORIA(2)"), "Rock");
    EXPECT_EQ(Valor("SELECT F_COLOR_DE_CATEGORIA(1)").toInt(), 255);
    EXPECT_EQ(Valor("SELECT F_COLOR_DE_CATEGORIA(2)").toInt(), 16777215);
    EXPECT_EQ(Valor("SELECT F_COLOR_DE_CATEGORIA(99)").toInt(), 16777215);
}

TEST_F(RutinasBDZelTest, GuidDeProgramacionesNuevas)
{
    // The insert trigger fills a 36-character GUID for audio, KESTRO and plain COMERCIALES keys.
    // It fills none for COMERCIALES keys starting with @ or ;, nor for textos and comandos rows,
    // and a GUID given on insert is kept.
    Sql("INSERT INTO programaciones (ID, tabla, Clave) VALUES (1,'audio','K'), (2,'KESTRO','K'), "
        "(3,'COMERCIALES','@C'), (4,'COMERCIALES',';C'), (5,'COMERCIALES','C1'), (6,'textos','T'), "
        "(7,'comandos','@STOP')");
    Sql("INSERT INTO programaciones (ID, tabla, Clave, GUID) VALUES (8,'audio','K','dado')");
    EXPECT_EQ(
        Columna("SELECT IF(GUID IS NULL OR GUID = '', '-', IF(LENGTH(GUID) = 36, 'uuid', GUID)) "
                "FROM programaciones ORDER BY ID"),
        (QStringList{"uuid", "uuid", "-", "-", "uuid", "-", "-", "dado"}));
}

TEST_F(RutinasBDZelTest, CambiarDeCategoriaRecalculaAmbosPromedios)
{
    // Uno (200 s) and Dos (100 s) give category 1 an average of 150 s, or 00:02:30. Moving Uno
    // leaves 200 s in category 2 and 100 s in category 1.
    Sql("INSERT INTO AudioCategorias (ID, ID_Audio, ID_Categoria, Fecha) VALUES "
        "(1,10,1,'2020-01-01'), "
        "(2,11,1,'2020-01-01')");
    EXPECT_EQ(Texto("SELECT DuracionPromedio FROM Categorias WHERE ID = 1"), "00:02:30");
    Sql("UPDATE AudioCategorias SET ID_Categoria = 2 WHERE ID = 1");
    // A category change stamps the link with today's date, while setting CambiarCategoria alone
    // keeps the old date.
    EXPECT_EQ(Texto("SELECT Fecha FROM AudioCategorias WHERE ID = 1"),
              QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(Texto("SELECT DuracionPromedio FROM Categorias WHERE ID = 2"), "00:03:20");
    // The category the song left is recomputed too.
    EXPECT_EQ(Texto("SELECT DuracionPromedio FROM Categorias WHERE ID = 1"), "00:01:40");
    Sql("UPDATE AudioCategorias SET CambiarCategoria = 1 WHERE ID = 2");
    EXPECT_EQ(Texto("SELECT Fecha FROM AudioCategorias WHERE ID = 2"), "2020-01-01");
    Sql("DELETE FROM AudioCategorias WHERE ID = 2");
    EXPECT_TRUE(Valor("SELECT DuracionPromedio FROM Categorias WHERE ID = 1").isNull());
}

TEST_F(RutinasBDZelTest, ConLaVariableDeSesionLosEnlacesNoRecalculanPromedios)
{
    Sql("INSERT INTO AudioCategorias (ID, ID_Audio, ID_Categoria) VALUES (1,10,1), (2,11,1)");
    const QVariant antes = Valor("SELECT DuracionPromedio FROM Categorias WHERE ID = 2");
    // While the variable is set, category 1 keeps 00:02:30 even though Tres joined and both Uno
    // and Dos left.
    Sql("SET @ZEL_SIN_PROMEDIO_CATEGORIA = 1");
    Sql("INSERT INTO AudioCategorias (ID, ID_Audio, ID_Categoria) VALUES (3,12,1)");
    Sql("UPDATE AudioCategorias SET ID_Categoria = 2 WHERE ID = 1");
    Sql("DELETE FROM AudioCategorias WHERE ID = 2");
    EXPECT_EQ(Texto("SELECT DuracionPromedio FROM Categorias WHERE ID = 1"), "00:02:30");
    EXPECT_EQ(Valor("SELECT DuracionPromedio FROM Categorias WHERE ID = 2"), antes);
    // Cleared, every row recomputes again.
    Sql("SET @ZEL_SIN_PROMEDIO_CATEGORIA = NULL");
    // Tres (300 s) joins Uno (200 s) in category 2 for an average of 250 s, or 00:04:10, and
    // category 1 is left with no links, so its average is NULL.
    Sql("UPDATE AudioCategorias SET ID_Categoria = 2 WHERE ID = 3");
    EXPECT_EQ(Texto("SELECT DuracionPromedio FROM Categorias WHERE ID = 2"), "00:04:10");
    EXPECT_TRUE(Valor("SELECT DuracionPromedio FROM Categorias WHERE ID = 1").isNull());
}

TEST_F(RutinasBDZelTest, GeneroDeArtistaSigueASusCanciones)
{
    // A (Masculino) and B (Femenino) make audio 10 Ambos, and each gender update on an artist
    // recomputes audio 10.
    Interprete(10, 1, 1);
    Interprete(10, 2, 2);
    Interprete(11, 1, 1, 2); // author of 11: 11 takes its performers' gender (none)
    EXPECT_EQ(Texto("SELECT Genero FROM Audio WHERE ID = 10"), "Ambos");
    Sql("UPDATE Artistas SET Genero = 'Femenino' WHERE ID = 1");
    EXPECT_EQ(Texto("SELECT Genero FROM Audio WHERE ID = 10"), "Femenino");
    // Setting the gender back to NULL recomputes the songs as well.
    Sql("UPDATE Artistas SET Genero = NULL WHERE ID = 2");
    EXPECT_EQ(Texto("SELECT Genero FROM Audio WHERE ID = 10"), "Femenino");
    Sql("UPDATE Artistas SET Genero = NULL WHERE ID = 1");
    EXPECT_EQ(Texto("SELECT Genero FROM Audio WHERE ID = 10"), "Ninguno");
    EXPECT_EQ(Texto("SELECT Genero FROM Audio WHERE ID = 11"), "Ninguno");
    // A role change alone keeps the gender; deleting the link recomputes it.
    Sql("UPDATE Artistas SET Genero = 'Masculino' WHERE ID = 1");
    Sql("UPDATE AudioArtistas SET ID_RolArtista = 2 WHERE ID_Audio = 10 AND ID_Artista = 1");
    EXPECT_EQ(Texto("SELECT Genero FROM Audio WHERE ID = 10"), "Masculino");
    // B's gender is NULL, so once A's link is gone audio 10 has no gendered performer and reads
    // Ninguno.
    Sql("DELETE FROM AudioArtistas WHERE ID_Audio = 10 AND ID_Artista = 1");
    EXPECT_EQ(Texto("SELECT Genero FROM Audio WHERE ID = 10"), "Ninguno");
}

TEST_F(RutinasBDZelTest, RenombrarFormulaActualizaAsignaciones)
{
    Sql("INSERT INTO Formulas (ID, Nombre) VALUES (5, 'Vieja')");
    Sql("INSERT INTO asignacion (Dia, Hora, id_formula, NombreFormula) VALUES (0, 1, 5, 'Vieja')");
    Sql("INSERT INTO AsignacionesAnuales (Mes, Dia, Hora, id_formula, NombreFormula) VALUES (1, 1, "
        "1, 5, 'Vieja')");
    Sql("INSERT INTO AsignacionesEspeciales (Fecha, Hora, id_formula, NombreFormula) VALUES "
        "('2024-01-01', 1, 5, 'Vieja')");
    // Renaming formula 5 must rewrite the copied NombreFormula in the weekly, yearly and special
    // assignment tables alike.
    Sql("UPDATE Formulas SET Nombre = 'Nueva' WHERE ID = 5");
    EXPECT_EQ(Columna("SELECT NombreFormula FROM asignacion UNION ALL SELECT NombreFormula FROM "
                      "AsignacionesAnuales "
                      "UNION ALL SELECT NombreFormula FROM AsignacionesEspeciales"),
              (QStringList{"Nueva", "Nueva", "Nueva"}));
}

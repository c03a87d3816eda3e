#include "FilasTrabajo.h"
#include "ZelTestDb.h"

#include <gtest/gtest.h>

namespace {

// A work table with the columns the filling reads: songs, a performer row, imaging, a text and a
// command, in two hours.
class FilasTrabajoTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        Sql("CREATE TABLE wt (ID INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, Hora INT, "
            "Posicion INT, AlAire TIME, Tabla VARCHAR(100), EsVestidura TINYINT(1), ID_Evento INT, "
            "Titulo VARCHAR(200), No_Artista TEXT, No_Titulo TEXT, Query TEXT, Comando TEXT, "
            "ID_Categoria INT, TiempoSepTitulo TIME DEFAULT '00:00:00', "
            "TiempoSepTituloEsQuebrantable TINYINT(1), IgnorarSeparacionArtistas TEXT, "
            "TiempoSepArtistaRegla TIME, ID_Regla INT) ENGINE=MyISAM "
            "DEFAULT CHARSET=utf8 COLLATE=utf8_general_ci");
        Sql("INSERT INTO wt (ID, Hora, Posicion, AlAire, Tabla, EsVestidura, ID_Evento, Titulo, "
            "No_Artista, No_Titulo) VALUES "
            "(1, 10, 1, '10:00:00', 'Audio', 0, -2, '', NULL, NULL),"
            "(2, 10, 2, '10:03:00', 'Audio', 1, -2, '', NULL, NULL),"  // imaging
            "(3, 10, 3, '10:04:00', 'Textos', 0, -2, '', NULL, NULL)," // text
            "(4, 10, 4, '10:06:00', '=InterpreteAnterior', 0, -2, '', '7', NULL),"
            "(5, 10, 5, '10:09:00', 'Comandos', 0, -3, '@COMERCIALES', NULL, NULL),"
            "(6, 11, 1, '11:00:00', 'audio', 0, 55, 'Canción', NULL, NULL)," // placed song
            "(7, 11, 2, '11:04:00', 'Audio', 0, -2, '', '  ', '''Ámor''')");
        Sql("UPDATE wt SET Query = 'a.Ritmo > 2', ID_Categoria = 4, TiempoSepTitulo = '03:00:00', "
            "TiempoSepTituloEsQuebrantable = 1, IgnorarSeparacionArtistas = '8,9', "
            "TiempoSepArtistaRegla = '01:15:00', ID_Regla = 2 WHERE ID = 7");
        filas = std::make_unique<TFilasTrabajo>(Coneccion(), "wt",
                                                QStringList{"No_Artista", "No_Titulo"});
    }
    std::unique_ptr<TFilasTrabajo> filas;
};

} // namespace

TEST_F(FilasTrabajoTest, CargaLasFilasEnOrdenConSuEstado)
{
    ASSERT_EQ(filas->Filas().size(), 7);
    const TFilasTrabajo::TFila* f = filas->Fila(6);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->hora, 11);
    EXPECT_EQ(f->alAire, 11 * 3600);
    EXPECT_TRUE(f->audio);
    EXPECT_TRUE(f->audioOAnterior);
    EXPECT_EQ(f->idEvento, 55);
    EXPECT_EQ(f->titulo, QString::fromUtf8("Canción"));
    EXPECT_TRUE(filas->Fila(4)->audioOAnterior);
    EXPECT_FALSE(filas->Fila(3)->audioOAnterior);
    EXPECT_FALSE(filas->Fila(2)->sinVestidura);
    EXPECT_EQ(filas->Lista(4, "no_artista"), "7");
    EXPECT_TRUE(filas->Lista(1, "No_Artista").isNull());
    EXPECT_EQ(filas->Fila(99), nullptr);
    // The event's values, and the engine's stand-ins for absent ones.
    const TFilasTrabajo::TFila* g = filas->Fila(7);
    EXPECT_EQ(g->query, "a.Ritmo > 2");
    EXPECT_EQ(g->categoria, 4);
    EXPECT_EQ(g->sepTitulo, 3 * 3600);
    EXPECT_TRUE(g->tituloQuebrantable);
    EXPECT_EQ(g->ignorarSeparacion, "8,9");
    EXPECT_EQ(g->sepArtistaRegla, 75 * 60);
    EXPECT_EQ(g->regla, 2);
    EXPECT_EQ(f->categoria, -1);
    EXPECT_EQ(f->sepArtistaRegla, -1);
    EXPECT_EQ(f->regla, -1);
    EXPECT_EQ(f->tabla, "audio");
    EXPECT_TRUE(filas->Fila(2)->esVestidura);
}

// A value goes into the unfilled song rows of the window whose list does not hold it yet, as the
// server would find it (without case or accents); a list of blanks counts as empty.
TEST_F(FilasTrabajoTest, VentanaAgregaSoloDondeFaltaElValor)
{
    filas->AgregarEnVentana("No_Artista", 10 * 3600, 11 * 3600 + 300, "7", "7");
    EXPECT_EQ(filas->Lista(1, "No_Artista"), "7");
    EXPECT_TRUE(filas->Lista(2, "No_Artista").isNull()); // imaging
    EXPECT_TRUE(filas->Lista(3, "No_Artista").isNull()); // text
    EXPECT_EQ(filas->Lista(4, "No_Artista"), "7");       // held already
    EXPECT_TRUE(filas->Lista(6, "No_Artista").isNull()); // filled
    EXPECT_EQ(filas->Lista(7, "No_Artista"), "7");       // blanks replaced

    filas->AgregarEnVentana("No_Titulo", 0, 24 * 3600, "'amor'", "/* No Titulo */'amor'");
    EXPECT_EQ(filas->Lista(7, "No_Titulo"), "'Ámor'");
    EXPECT_EQ(filas->Lista(1, "No_Titulo"), "/* No Titulo */'amor'");
    filas->AgregarEnVentana("No_Titulo", 0, 10 * 3600, "'x'", "'x'");
    EXPECT_EQ(filas->Lista(1, "No_Titulo"), "/* No Titulo */'amor','x'");
    EXPECT_EQ(filas->Lista(4, "No_Titulo"), "/* No Titulo */'amor'");

    // Outside the window nothing changes.
    filas->AgregarEnVentana("No_Artista", 12 * 3600, 13 * 3600, "9", "9");
    EXPECT_EQ(filas->Lista(7, "No_Artista"), "7");
}

// A list grown value by value finds its values as the whole list read again does: accents,
// case and combining marks at a value's start do not count; a list set anew is searched anew.
TEST_F(FilasTrabajoTest, ListaCrecidaBuscaComoLaListaEntera)
{
    const struct
    {
        const char* buscado;
        bool agrega;
    } pasos[] = {
        {"'Canción'", true}, {"'CANCION'", false}, {"'\xcc\x81x'", true},
        {"'x'", false},      {"'Ünica'", true},    {"'unica'", false},
        {"'a,b'", true},     {"'A,B'", false},     {"'Über'", true},
    };
    QString esperada;
    for (const auto& p : pasos) {
        const QString v = QString::fromUtf8(p.buscado);
        filas->AgregarEnVentana("No_Titulo", 10 * 3600, 10 * 3600, v, v);
        if (p.agrega)
            esperada += (esperada.isEmpty() ? "" : ",") + v;
        EXPECT_EQ(filas->Lista(1, "No_Titulo"), esperada) << p.buscado;
    }
    filas->GuardarListas();
    TFilasTrabajo leidas(Coneccion(), "wt", {"No_Artista", "No_Titulo"});
    for (const auto& p : pasos) {
        const QString v = QString::fromUtf8(p.buscado);
        leidas.AgregarEnVentana("No_Titulo", 10 * 3600, 10 * 3600, v, v);
    }
    EXPECT_EQ(leidas.Lista(1, "No_Titulo"), esperada);
    filas->AsignarLista(1, "No_Titulo", "'y'");
    filas->AgregarEnVentana("No_Titulo", 10 * 3600, 10 * 3600, "'Canción'", "'Canción'");
    EXPECT_EQ(filas->Lista(1, "No_Titulo"), "'y','Canción'");
}

TEST_F(FilasTrabajoTest, FilaVecinaYEventoAnterior)
{
    struct Caso
    {
        int hora, posicion;
        bool despues;
        qint64 esperada; // 0: none
    } casos[] = {
        {10, 1, true, 4}, // skips imaging and the text
        {10, 4, true, 6}, // the command is no song row
        {11, 2, true, 0}, {11, 1, false, 4}, {10, 4, false, 1}, {10, 1, false, 0},
    };
    for (const Caso& c : casos) {
        const TFilasTrabajo::TFila* f =
            c.despues ? filas->Siguiente(c.hora, c.posicion) : filas->Anterior(c.hora, c.posicion);
        EXPECT_EQ(f ? f->id : 0, c.esperada) << c.hora << " " << c.posicion << " " << c.despues;
    }
    EXPECT_EQ(filas->EventoAnterior(7), 55);
    EXPECT_FALSE(filas->EventoAnterior(6).has_value());
    filas->Fila(4)->idEvento = 12;
    EXPECT_EQ(filas->EventoAnterior(6), 12);
}

TEST_F(FilasTrabajoTest, GuardarListasEscribeSoloLasCambiadas)
{
    filas->AsignarLista(1, "No_Titulo", "'a\\'b'");
    filas->AgregarEnVentana("No_Artista", 11 * 3600, 12 * 3600, "3", "3");
    Sql("UPDATE wt SET No_Titulo = 'otro' WHERE ID = 4");
    filas->GuardarListas();
    EXPECT_EQ(Valor("SELECT No_Titulo FROM wt WHERE ID = 1").toString(), "'a\\'b'");
    EXPECT_EQ(Valor("SELECT No_Artista FROM wt WHERE ID = 7").toString(), "3");
    EXPECT_EQ(Valor("SELECT No_Titulo FROM wt WHERE ID = 4").toString(), "otro");
    EXPECT_TRUE(Valor("SELECT No_Artista FROM wt WHERE ID = 1").isNull());
}

// Noted values reach the work table only when written, each taken into its column as an UPDATE
// of the row would take it: Extra gains a line (NULL leaves it as it is), rows with other
// columns are written apart, and many rows go in several statements.
TEST_F(FilasTrabajoTest, GuardarValoresEscribeLoAnotado)
{
    Sql("ALTER TABLE wt ADD Extra TEXT NULL, ADD Duracion TIME NULL");
    Sql("UPDATE wt SET Extra = 'Copiada' WHERE ID = 7");
    Sql("INSERT INTO wt (ID, Hora, Posicion, ID_Evento) SELECT seq, 12, seq, -2 FROM "
        "seq_100_to_699");
    const auto fila = [](const char* evento, const char* titulo, const char* duracion,
                         const char* extra) {
        return TFilasTrabajo::TValores{
            {"ID_Evento", evento}, {"Titulo", titulo}, {"Duracion", duracion}, {"Extra", extra}};
    };
    filas->AnotarValores(1, fila("31", "'Ámor'", "'00:03:25'", "'Separacion A\r\nSeparacion B'"));
    filas->AnotarValores(3, {{"ID_Evento", "-1"}, {"Titulo", "'sin texto'"}});
    filas->AnotarValores(7, fila("32", "'Dos'", "'00:04:00'", "'Separacion C'"));
    filas->AnotarValores(4, fila("33", "'It''s'", "'00:02:00.4'", "NULL"));
    for (int id = 100; id < 700; ++id)
        filas->AnotarValores(id,
                             fila(QByteArray::number(id).constData(), "'x'", "'00:01:00'", "NULL"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM wt WHERE ID_Evento = -2").toInt(), 605);
    filas->GuardarValores();
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT_WS('|', ID, ID_Evento, Titulo, "
                    "IFNULL(Duracion,'-'), IFNULL(Extra,'-')) ORDER BY ID SEPARATOR ';') FROM wt "
                    "WHERE ID < 100")
                  .toString(),
              QString::fromUtf8("1|31|Ámor|00:03:25|Separacion A\r\nSeparacion B;"
                                "2|-2||-|-;"
                                "3|-1|sin texto|-|-;"
                                "4|33|It's|00:02:00|-;"
                                "5|-3|@COMERCIALES|-|-;"
                                "6|55|Canción|-|-;"
                                "7|32|Dos|00:04:00|Copiada\r\nSeparacion C"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM wt WHERE ID >= 100 AND ID_Evento = ID AND Titulo = 'x' "
                    "AND Duracion = '00:01:00'")
                  .toInt(),
              600);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM wt").toInt(), 607);
    // What was written is forgotten: writing again changes nothing.
    Sql("UPDATE wt SET Titulo = 'cambiado' WHERE ID = 7");
    filas->GuardarValores();
    EXPECT_EQ(Valor("SELECT Titulo FROM wt WHERE ID = 7").toString(), "cambiado");
}

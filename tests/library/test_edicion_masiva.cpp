#include "EdicionMasivaZEL.h"
#include "TsmDBUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "tsmExcepciones.h"

#include <gtest/gtest.h>

namespace {

class EdicionMasivaTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ana = Artista("Ana");
        beto = Artista("Beto");
        rock = Categoria("Rock");
        pop = Categoria("Pop");
        for (const char* titulo : {"A", "B", "C"}) {
            TCancion c(Coneccion(), *guion);
            c.Nueva();
            c.Asignar("Titulo", titulo);
            c.AgregarArtista(ana, 1, true);
            c.AgregarArtista(beto, 1, true);
            c.AgregarCategoria(rock, false, {}, -1);
            canciones << c.Guardar();
        }
        Sql("UPDATE AudioCategorias SET Fecha = '2020-01-01'");
        Sql(QStringLiteral("UPDATE audio SET Ritmo = 4 WHERE ID = %1").arg(canciones[2]));
    }
    QStringList Enlaces(const QString& tabla, const QString& columna)
    {
        return Columna(Db(), QStringLiteral("SELECT GROUP_CONCAT(%1 ORDER BY %1) FROM %2 GROUP BY "
                                            "ID_Audio ORDER BY ID_Audio")
                                 .arg(columna, tabla));
    }

    int ana = 0, beto = 0, rock = 0, pop = 0;
    QList<int> canciones;
};

TEST_F(EdicionMasivaTest, AbreConLoQueCompartenYEscribeSoloLoCambiado)
{
    TEdicionMasiva m(Coneccion(), canciones);
    EXPECT_EQ(m.Titulo(), "Editando 3 canciones");
    m.CargarValoresComunes();
    EXPECT_TRUE(m.Valores.Artistas.Marcado);
    ASSERT_EQ(m.Valores.Artistas.Valor.Lista.size(), 2);
    EXPECT_EQ(m.Valores.Artistas.Valor.InterpreteAMostrar, "Ana / Beto");
    EXPECT_TRUE(m.Valores.Categorias.Marcado);
    EXPECT_FALSE(m.Valores.Columnas["Ritmo"].Marcado);
    EXPECT_TRUE(m.Valores.Columnas["Ranking"].Marcado);
    EXPECT_EQ(m.Valores.Columnas["Ranking"].Valor.toInt(), 3);
    EXPECT_TRUE(m.Valores.Horarios.Marcado);

    const QStringList artistasAntes = Columna(Db(), "SELECT ID FROM AudioArtistas ORDER BY ID");
    m.Valores.Columnas["Album"] = {true, QString("Nuevo 'disco'")};
    m.Valores.Columnas["Year"] = {true, QString("")};
    EXPECT_EQ(m.Guardar(), QStringList{"Audio"});
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT_WS('|', Album, IFNULL(Year, 'sin año'), Ritmo) FROM audio "
                      "ORDER BY ID"),
              QStringList({"Nuevo 'disco'|sin año|3", "Nuevo 'disco'|sin año|3",
                           "Nuevo 'disco'|sin año|4"}));
    // Untouched groups keep their rows (and the categories their entry dates).
    EXPECT_EQ(Columna(Db(), "SELECT ID FROM AudioArtistas ORDER BY ID"), artistasAntes);
    EXPECT_EQ(Columna(Db(), "SELECT DISTINCT Fecha FROM AudioCategorias"),
              QStringList{"2020-01-01"});

    // Two categories listed: every song gets exactly those.
    m.Valores.Categorias.Valor.clear();
    m.AgregarCategoria(pop, false, {}, -1);
    m.AgregarCategoria(rock, true, QDate(2031, 1, 1), pop);
    EXPECT_EQ(m.Guardar(), QStringList{"AudioCategorias"});
    const QString dos = QStringLiteral("%1,%2").arg(std::min(rock, pop)).arg(std::max(rock, pop));
    EXPECT_EQ(Enlaces("AudioCategorias", "ID_Categoria"), QStringList({dos, dos, dos}));
    EXPECT_EQ(Columna(Db(), "SELECT COUNT(*) FROM AudioCategorias WHERE CambiarCategoria = 1 AND "
                            "CambiarCategoriaFecha = '2031-01-01'"),
              QStringList{"3"});
}

TEST_F(EdicionMasivaTest, GruposQueNoCompartenAbrenSinMarcar)
{
    Sql(QStringLiteral("DELETE FROM AudioArtistas WHERE ID_Audio = %1 AND ID_Artista = %2")
            .arg(canciones[0])
            .arg(beto));
    Sql(QStringLiteral("UPDATE audio SET Ritmo = 3 WHERE ID = %1").arg(canciones[2]));
    TEdicionMasiva m(Coneccion(), canciones);
    m.CargarValoresComunes();
    EXPECT_FALSE(m.Valores.Artistas.Marcado);
    EXPECT_TRUE(m.Valores.Artistas.Valor.Lista.isEmpty());
    EXPECT_TRUE(m.Valores.Columnas["Ritmo"].Marcado);
    EXPECT_EQ(m.Valores.Columnas["Ritmo"].Valor.toInt(), 3);
    // Nothing ticked and changed: nothing written.
    EXPECT_TRUE(m.Guardar().isEmpty());

    // Ticking the artists writes the list to every song; the gender follows the performers.
    Sql(QStringLiteral("UPDATE Artistas SET Genero = 'Femenino' WHERE ID = %1").arg(ana));
    m.Valores.Artistas.Marcado = true;
    m.AgregarArtista(ana, 1, true);
    EXPECT_EQ(m.Valores.Artistas.Valor.InterpreteAMostrar, "Ana");
    EXPECT_EQ(m.Guardar(), QStringList({"Audio", "AudioArtistas"}));
    const QString a = QString::number(ana);
    EXPECT_EQ(Enlaces("AudioArtistas", "ID_Artista"), QStringList({a, a, a}));
    EXPECT_EQ(Columna(Db(), "SELECT DISTINCT CONCAT(InterpreteAMostrar, '|', genero) FROM audio"),
              QStringList{"Ana|Femenino"});
}

// A shared value that the 1-to-5 lists do not offer (0, above 5) shows no choice; left so, it is
// not written. A group ticked without a choice writes 0, the list's position + 1.
TEST_F(EdicionMasivaTest, UnaListaSinEleccionNoReescribeLoCompartido)
{
    Sql("UPDATE audio SET Ritmo = 0, EstadoAnimo = 7, Ranking = 0");
    TEdicionMasiva m(Coneccion(), canciones);
    m.CargarValoresComunes();
    for (const char* c : {"Ritmo", "EstadoAnimo", "Ranking"}) {
        EXPECT_TRUE(m.Valores.Columnas[c].Marcado) << c;
        EXPECT_EQ(PosicionEnLista(m.Valores.Columnas[c].Valor), -1) << c;
        // As the window reads a list without a choice.
        m.Valores.Columnas[c].Valor = QVariant();
    }
    m.Valores.Columnas["Album"] = {true, QString("Otro")};
    EXPECT_EQ(m.Guardar(), QStringList{"Audio"});
    EXPECT_EQ(Columna(Db(), "SELECT DISTINCT CONCAT_WS('|', IFNULL(Ritmo, 'NULL'), "
                            "IFNULL(EstadoAnimo, 'NULL'), IFNULL(Ranking, 'NULL'), Album) FROM "
                            "audio"),
              QStringList{"0|7|0|Otro"});

    // Not shared, ticked without a choice: 0; a choice: its position + 1.
    Sql(QStringLiteral("UPDATE audio SET Ritmo = 4 WHERE ID = %1").arg(canciones[0]));
    TEdicionMasiva otra(Coneccion(), canciones);
    otra.CargarValoresComunes();
    ASSERT_FALSE(otra.Valores.Columnas["Ritmo"].Marcado);
    otra.Valores.Columnas["Ritmo"] = {true, QVariant()};
    otra.Valores.Columnas["Ranking"] = {true, 5};
    EXPECT_EQ(otra.Guardar(), QStringList{"Audio"});
    EXPECT_EQ(Columna(Db(), "SELECT DISTINCT CONCAT_WS('|', Ritmo, EstadoAnimo, Ranking) FROM "
                            "audio"),
              QStringList{"0|7|5"});
}

// A shared label that was deleted (or 0) shows no label; left so, the songs keep it and its name.
// A label chosen brings its name along; none chosen over a shared label takes both away; songs
// that share no label keep the name they were imported with.
TEST_F(EdicionMasivaTest, UnaDisqueraBorradaQueNoSeTocaNoSeReescribe)
{
    const int warner = Biblioteca().Insertar("Disqueras", TColumnasSQL().Texto("Nombre", "Warner"));
    const QString datos = "SELECT DISTINCT CONCAT_WS('|', IFNULL(ID_Disquera, 'NULL'), "
                          "IFNULL(Disquera, 'NULL'), Album) FROM audio";
    const struct
    {
        const char* caso;
        const char* idGuardado;
        QVariant elegida; // as the window reads its list
        QString esperado;
    } casos[] = {
        {"borrada, sin tocar", "99", QVariant(), "99|Vieja|Otro"},
        {"cero, sin tocar", "0", QVariant(), "0|Vieja|Otro"},
        {"ninguna, sin tocar", "NULL", QVariant(), "NULL|Vieja|Otro"},
        {"otra elegida", "99", warner, QStringLiteral("%1|Warner|Otro").arg(warner)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Sql(QStringLiteral("UPDATE audio SET ID_Disquera = %1, Disquera = 'Vieja', Album = NULL")
                .arg(QLatin1String(c.idGuardado)));
        TEdicionMasiva m(Coneccion(), canciones);
        m.CargarValoresComunes();
        ASSERT_TRUE(m.Valores.Columnas["ID_Disquera"].Marcado);
        m.Valores.Columnas["ID_Disquera"].Valor = c.elegida;
        m.Valores.Columnas["Album"] = {true, QString("Otro")};
        EXPECT_EQ(m.Guardar(), QStringList{"Audio"});
        EXPECT_EQ(Columna(Db(), datos), QStringList{c.esperado});
    }
    // A shared label taken away by choosing none: no label and no name.
    Sql(QStringLiteral("UPDATE audio SET ID_Disquera = %1, Disquera = 'Warner'").arg(warner));
    TEdicionMasiva m(Coneccion(), canciones);
    m.CargarValoresComunes();
    m.Valores.Columnas["ID_Disquera"].Valor = QVariant();
    EXPECT_EQ(m.Guardar(), QStringList{"Audio"});
    EXPECT_EQ(Columna(Db(), datos), QStringList{"NULL|NULL|Otro"});
}

// Shared validities with minutes (imported ones carry them) show their hour; left as shown they
// are not written back cut to the hour. Changed, they are written at the hour shown.
TEST_F(EdicionMasivaTest, UnaVigenciaConMinutosQueNoSeTocaNoSeRecorta)
{
    Sql("UPDATE audio SET VigenciaInicio = '2026-01-05 10:30:00', VigenciaFin = NULL");
    TEdicionMasiva m(Coneccion(), canciones);
    m.CargarValoresComunes();
    ASSERT_TRUE(m.Valores.Vigencias.Marcado);
    // As the window reads it back: the date and the hour.
    m.Valores.Vigencias.Valor.Inicio = QDateTime(QDate(2026, 1, 5), QTime(10, 0));
    m.Valores.Columnas["Album"] = {true, QString("Otro")};
    EXPECT_EQ(m.Guardar(), QStringList{"Audio"});
    EXPECT_EQ(Columna(Db(), "SELECT DISTINCT CAST(VigenciaInicio AS CHAR) FROM audio"),
              QStringList{"2026-01-05 10:30:00"});

    TEdicionMasiva otra(Coneccion(), canciones);
    otra.CargarValoresComunes();
    otra.Valores.Vigencias.Valor.Inicio = QDateTime(QDate(2026, 1, 5), QTime(11, 0));
    EXPECT_EQ(otra.Guardar(), QStringList{"Audio"});
    EXPECT_EQ(Columna(Db(), "SELECT DISTINCT CAST(VigenciaInicio AS CHAR) FROM audio"),
              QStringList{"2026-01-05 11:00:00"});
}

// Added artists are numbered after the loaded ones, so no two rows share an order that the
// order buttons could not swap; the performer shown follows the list.
TEST_F(EdicionMasivaTest, ElContadorDeOrdenSigueAlUltimoCargado)
{
    TEdicionMasiva m(Coneccion(), canciones);
    m.CargarValoresComunes();
    ASSERT_EQ(m.Valores.Artistas.Valor.Lista.size(), 2);
    const int carlos = Artista("Carlos");
    const int diana = Artista("Diana");
    m.AgregarArtista(carlos, 1, false);
    m.AgregarArtista(diana, 2, false);
    QStringList ordenes;
    for (const TArtistaCancion& a : m.Valores.Artistas.Valor.Lista)
        ordenes << QStringLiteral("%1:%2").arg(a.Nombre).arg(a.Orden);
    EXPECT_EQ(ordenes, (QStringList{"Ana:1", "Beto:2", "Carlos:3", "Diana:4"}));
    EXPECT_EQ(m.Valores.Artistas.Valor.InterpreteAMostrar, "Ana / Beto / Carlos");
}

TEST_F(EdicionMasivaTest, UnaEscrituraFallidaNoQuitaLosEnlaces)
{
    const int mala = Categoria("Mala");
    Sql(QStringLiteral("CREATE TRIGGER prueba_falla BEFORE INSERT ON AudioCategorias FOR EACH ROW "
                       "BEGIN IF NEW.ID_Categoria = %1 THEN SIGNAL SQLSTATE '45000' SET "
                       "MESSAGE_TEXT = 'falla'; END IF; END")
            .arg(mala));
    TEdicionMasiva m(Coneccion(), canciones);
    m.CargarValoresComunes();
    m.Valores.Categorias.Valor.clear();
    m.AgregarCategoria(pop, false, {}, -1);
    m.AgregarCategoria(mala, false, {}, -1);
    EXPECT_THROW(m.Guardar(), Exception);
    const QString r = QString::number(rock);
    EXPECT_EQ(Enlaces("AudioCategorias", "ID_Categoria"), QStringList({r, r, r}));
}

// The dialog's OK as a table: it asks first (No keeps the dialog open and writes nothing), then
// writes the groups changed; a write that fails is shown and keeps the dialog open. Everything
// goes through the dialogs given.
TEST_F(EdicionMasivaTest, FlujoPreguntaEscribeYMuestraLaFalla)
{
    const QString pregunta = QStringLiteral(
        "Está por modificar los datos de 3 canciones. Todos los datos que tienen la casilla "
        "activada serán sustituidos en las canciones.\r\n¿Está seguro de que desea continuar?");
    const int mala = Categoria("Mala");
    Sql(QStringLiteral("CREATE TRIGGER prueba_falla BEFORE INSERT ON AudioCategorias FOR EACH ROW "
                       "BEGIN IF NEW.ID_Categoria = %1 THEN SIGNAL SQLSTATE '45000' SET "
                       "MESSAGE_TEXT = 'falla'; END IF; END")
            .arg(mala));
    const QString r = QString::number(rock), p = QString::number(pop);
    const struct
    {
        const char* caso;
        int respuesta;
        int categoria;
        int resultado;
        bool falla;
        QStringList enlaces;
    } casos[] = {
        {"no", mrNo, pop, mrNone, false, {r, r, r}},
        {"falla", mrYes, mala, mrNone, true, {r, r, r}},
        {"sí", mrYes, pop, mrOk, false, {p, p, p}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDialogosGuion propio(TDialogosGuion::Propio);
        TFlujoEdicionMasiva flujo(propio, Coneccion(), canciones);
        TEdicionMasiva& m = flujo.Edicion();
        m.CargarValoresComunes();
        m.Valores.Categorias.Valor.clear();
        m.AgregarCategoria(c.categoria, false, {}, -1);
        propio.respuestas.push_back(c.respuesta);
        EXPECT_EQ(flujo.Aceptar(), c.resultado);
        const QStringList mensajes = propio.TextosDeMensajes();
        ASSERT_EQ(mensajes.size(), c.falla ? 2 : 1);
        EXPECT_EQ(mensajes[0], pregunta);
        if (c.falla) {
            EXPECT_TRUE(mensajes[1].contains("falla")) << mensajes[1].toStdString();
            EXPECT_EQ(propio.mensajes[1].tipo, TTipoMensaje::Error);
        }
        EXPECT_TRUE(guion->mensajes.empty());
        EXPECT_EQ(Enlaces("AudioCategorias", "ID_Categoria"), c.enlaces);
    }
    // Without songs there is nothing to ask.
    TDialogosGuion propio(TDialogosGuion::Propio);
    TFlujoEdicionMasiva vacia(propio, Coneccion(), {});
    EXPECT_EQ(vacia.Aceptar(), mrOk);
    EXPECT_TRUE(propio.mensajes.empty());
}

} // namespace

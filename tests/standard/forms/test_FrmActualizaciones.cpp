/*
 * Tests the updates window against an HTTPS service on the local machine. SetUp trusts a test
 * certificate and starts the service. It points the INI key, the program folder and the updates
 * database at that service and at a temporary folder. It writes an old Datos.txt there and
 * registers two routes: the update listing and the file download. The first test lists, shows
 * notes and installs the file; the second checks that the debug switch asks the developer gate.
 * TearDown undoes each of these settings so the next test starts clean.
 */
#include "../ServicioHTTPSPrueba.h"
#include "FrmActualizaciones.h"
#include "TGrid.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestArchivos.h"
#include "ZelTestDb.h"
#include "tsmDebugUtils.h"
#include "tsmPlatform.h"
#include "tsmRESTws.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

// Every request goes to a stand-in service on 127.0.0.1.

namespace {
// Shorthand over LeerArchivo with a fixed second argument, used to compare the installed file's
// contents.
QByteArray Leer(const QString& ruta)
{
    return LeerArchivo(ruta, "<no existe>");
}

class FrmActualizacionesTest : public ZelVentanasTest
{
protected:
    void SetUp() override
    {
        ZelVentanasTest::SetUp();
        // If the base SetUp skipped or failed fatally, nothing else is built, so the service and
        // settings are never created for that test.
        if (IsSkipped() || HasFatalFailure())
            return;
        const TCertificadoPrueba c = CertificadoPrueba(QStringLiteral("servicio"));
        ASSERT_FALSE(c.certificado.isNull());
        // Trusts the certificate the service presents, so the window's HTTPS requests to it can
        // succeed.
        EstablecerCertificadosConfiables({c.certificado});
        servicio = std::make_unique<TServicioHTTPSPrueba>(c);
        // The window finds the service through ACTUALIZACIONES/SERVICIO in the INI file; TearDown
        // removes the whole group.
        QSettings(ObtenerArchivoINI(), QSettings::IniFormat)
            .setValue(QStringLiteral("ACTUALIZACIONES/SERVICIO"), servicio->Base());
        EstablecerCarpetaProgramaActualizaciones(programa.path(), programa.path() + "/zel");
        EstablecerBDActualizaciones(NombreBD());
        // The old contents "viejo" let the install check see that the file was replaced by the
        // downloaded "nuevo".
        QFile viejo(programa.path() + "/Datos.txt");
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("viejo");
        viejo.close();
        QJsonObject o{
            {"programa", "ZEL"},          {"version", 4},
            {"archivo", "Datos.txt"},     {"versionarchivo", "1.0.0.2"},
            {"notas", "Corrige la guía"}, {"ubicacion", servicio->Base() + "/descargas/Datos.txt"},
            {"destino", "%EXE_DIR%"},     {"fechaactualizacion", "2026-02-01"}};
        // Sets all seven act* keys to 1, so the record's listing does not depend on which one the
        // window reads.
        for (const char* d : {"actlun", "actmar", "actmie", "actjue", "actvie", "actsab", "actdom"})
            o.insert(QLatin1String(d), 1);
        // The exact path and query the window requests for program ZEL, version 4 and an empty
        // archivo; the body wraps the record in a "records" array.
        servicio->rutas["/api/actualizaciones/actualizaciones.php?programa=ZEL&version=4&"
                        "archivo="] = {
            200, QJsonDocument(QJsonObject{{"records", QJsonArray{o}}}).toJson(), false};
        // The download route; its body "nuevo" is what Datos.txt must hold after the install.
        servicio->rutas["/descargas/Datos.txt"] = {200, "nuevo", false};
    }
    void TearDown() override
    {
        QSettings(ObtenerArchivoINI(), QSettings::IniFormat)
            .remove(QStringLiteral("ACTUALIZACIONES"));
        EstablecerCertificadosConfiables({});
        EstablecerCarpetaProgramaActualizaciones({}, {});
        EstablecerBDActualizaciones({});
        // Clears the gate that the second test installs, so it cannot leak into later tests.
        EstablecerCompuertaDesarrolladorActualizaciones({});
        // Stops the service before the base teardown runs.
        servicio.reset();
        ZelVentanasTest::TearDown();
    }
    std::unique_ptr<TServicioHTTPSPrueba> servicio;
    QTemporaryDir programa;
};
} // namespace

TEST_F(FrmActualizacionesTest, MuestraLasActualizacionesSusNotasYLasInstala)
{
    const auto forma = CrearVentana<TFrmActualizaciones>();
    TFrmActualizaciones& ventana = *forma;
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Actualizaciones disponibles"));
    ventana.SetConeccion(Coneccion());
    // Called before the search with an empty first argument and -1.
    ventana.AgregarPrograma({}, -1);
    ventana.show();
    // Runs the search, which fills the grid from the listing route.
    ventana.BuscarActualizaciones(true);

    auto* grid = ventana.findChild<TGrid*>("grdActualizaciones");
    ASSERT_TRUE(grid);
    QTreeView* vista = grid->Vista();
    auto* etiqueta = ventana.findChild<QLabel*>("lblArchivos");
    ASSERT_TRUE(etiqueta);
    EXPECT_EQ(etiqueta->buddy(), grid);
    ASSERT_EQ(vista->model()->rowCount(), 1);
    QStringList encabezados;
    for (int i = 0; i < vista->model()->columnCount(); ++i)
        encabezados << vista->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(encabezados, (QStringList{"Archivo", "Versión", "Fecha", "Versión actual",
                                        "Fecha actual", "Notas"}));
    EXPECT_EQ(vista->model()->index(0, 0).data().toString(), QStringLiteral("Datos.txt"));
    EXPECT_EQ(vista->model()->index(0, 1).data().toString(), QStringLiteral("1.0.0.2"));
    // The notes stay in the grid's table; the cell paints the notes picture.
    EXPECT_EQ(vista->model()->index(0, 5).data().toString(), QStringLiteral("Corrige la guía"));

    auto* notas = ventana.findChild<QAction*>("actDesplegarNotas");
    ASSERT_TRUE(notas);
    EXPECT_TRUE(notas->isEnabled());
    notas->trigger();
    // Guion records each text shown; the notes text joins a title, "Archivo: name vversion" and
    // the notes with '|'.
    ASSERT_EQ(Guion().textosMostrados.size(), 1);
    EXPECT_EQ(Guion().textosMostrados[0],
              QStringLiteral("Notas de la versión|Archivo: Datos.txt v1.0.0.2|Corrige la guía"));

    // Installing downloads the file, overwrites Datos.txt, records its version in the archivos
    // table and closes the window with mrOk.
    ventana.findChild<QPushButton*>("btnActualizar")->click();
    EXPECT_EQ(ventana.result(), int(mrOk));
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(Leer(programa.path() + "/Datos.txt"), "nuevo");
    EXPECT_EQ(Valor("SELECT VersionArchivo FROM archivos WHERE Archivo = 'Datos.txt'").toString(),
              QStringLiteral("1.0.0.2"));
    EXPECT_TRUE(Guion().mensajes.empty());
}

TEST_F(FrmActualizacionesTest, AcordeDeDepuracionPasaPorLaCompuertaDeDesarrollador)
{
    const auto forma = CrearVentana<TFrmActualizaciones>();
    TFrmActualizaciones& ventana = *forma;
    // Read first, so the test holds whichever mode the process starts in.
    const bool antes = IsDebugMode();
    // With no gate installed, the switch changes nothing and shows no message.
    ventana.CambiarModoDebug();
    EXPECT_EQ(IsDebugMode(), antes);
    EXPECT_TRUE(Guion().mensajes.empty());

    int preguntas = 0;
    bool permitir = false;
    // The gate counts its calls, checks that it receives this window, and returns permitir.
    EstablecerCompuertaDesarrolladorActualizaciones([&](QWidget* w) {
        ++preguntas;
        EXPECT_EQ(w, &ventana);
        return permitir;
    });
    ventana.CambiarModoDebug();
    EXPECT_EQ(IsDebugMode(), antes);
    permitir = true;
    // Once allowed, the mode flips and one message "Debug = True" or "Debug = False" reports the
    // new state.
    ventana.CambiarModoDebug();
    EXPECT_EQ(IsDebugMode(), !antes);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, QStringLiteral("Debug = ") + (antes ? "False" : "True"));
    // The base's chord is the same action.
    ventana.MostrarMenuDesarrollador();
    EXPECT_EQ(IsDebugMode(), antes);
    // Three questions: the two switches at 142 and 145 and the chord at 150; the switch at 131 ran
    // before any gate existed.
    EXPECT_EQ(preguntas, 3);
}

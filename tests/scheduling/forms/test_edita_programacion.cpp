#include "EditaProgramacionFrm.h"
#include "ListaDatos.h"
#include "MainZEL.h"
#include "PruebasEdicionDia.h"
#include "TGrid.h"
#include "ZELGuia.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestEnv.h"
#include "tsmPlatform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

namespace {

TfrmEditaProgramacion* EditorAbierto()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrmEditaProgramacion*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

class EditaProgramacionTest : public EdicionDiaTest
{
protected:
    void SetUp() override
    {
        EdicionDiaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        anteriores = SelectoresEdicionDia();
    }
    void TearDown() override
    {
        SelectoresEdicionDia() = anteriores;
        VentanasSubsistemas().EditarDia = nullptr;
        EdicionDiaTest::TearDown();
    }

    // The guide of the day as text: key lines under an hour line.
    QString ExportarGuia()
    {
        const QString carpeta = CarpetaPruebas() + "/" + NombreBD() + "/Guias";
        QDir().mkpath(carpeta);
        const QString host = "CABINA" + NombreBD().right(6).toUpper();
        QFile ini(ObtenerArchivoINI());
        EXPECT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n[RECURSOS]\n\\\\" + host.toUtf8() + "\\Guias=" + carpeta.toUtf8() + "\n");
        ini.close();
        Sql("UPDATE configuracion SET RutaGuia = '\\\\\\\\" + host +
            "\\\\Guias\\\\', RutaGuiaRespaldo = '', NombreArchivo = 'PRB_%FECHA%', Extension = "
            "'ks1', EscaparXML = 0, CodificarUTF8 = 0, FormatoHora = 'HH:nn', "
            "CharPrincipioGuia = '', CharAntesHora = ';%HORA%', CharClave = '%EVENTO%', "
            "CharComerciales = '%EVENTO%', CharDespuesHora = '', CharFinalGuia = ''");
        TGuiaDiaria::TContexto c;
        c.Conexion = Coneccion();
        c.Siglas = "PRB";
        c.Trabajo.progreso = nullptr;
        c.Trabajo.registrarActividad = [](const QString&, const QString&, qint64) {};
        TGuiaDiaria guia(c);
        guia.Generar(0, kDia);
        QFile f(guia.NombreArchivo(kDia));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << guia.NombreArchivo(kDia).toStdString();
        return QString::fromLatin1(f.readAll());
    }

    TSelectoresEdicionDia anteriores;
};

// From the scheduling window's hook: the day opened, a song changed, a commercial log merged,
// accepted; the guide written again carries both.
TEST_F(EditaProgramacionTest, CambiarCancionMezclarCortesAceptarYExportarLaGuia)
{
    QTemporaryDir d;
    const QString ks2 = d.filePath("cortes.ks2");
    {
        QFile f(ks2);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(";10:05\nSPOT1,00:00:30\nSPOT2\n;11:01\nSPOT3\n");
    }
    VentanasSubsistemas().EditarDia = [](QWidget* padre, const QDate& fecha) {
        return TfrmEditaProgramacion::Editar(padre, fecha);
    };
    SelectoresEdicionDia().cancion = [this](QWidget*, const TFilaDia* f, const QDate& dia) {
        EXPECT_EQ(dia, kDia);
        EXPECT_TRUE(f && f->Titulo == "Luna");
        return cancion["Nube"];
    };
    SelectoresEdicionDia().guiaComercial = [ks2](QWidget*, TOpcionesGuiaComercial& o) {
        o.Archivo = ks2;
        return true;
    };
    QStringList visto;
    QTimer::singleShot(0, [&] {
        TfrmEditaProgramacion* f = EditorAbierto();
        if (!f) {
            ADD_FAILURE() << "sin editor";
            return;
        }
        visto << f->windowTitle() << QString::number(f->Lista()->NumeroDeFilas());
        CapturarSiSePide(f, "1-dia-abierto");
        f->Lista()->Localizar(int(Id("Luna")));
        f->findChild<QAction*>("actCambiarCancion")->trigger();
        visto << f->Lista()->Texto("Titulo") + " " + f->Lista()->Texto("AlAire");
        CapturarSiSePide(f, "2-cancion-cambiada");
        f->findChild<QAction*>("actImportarGuiaComercial")->trigger();
        visto << QString::number(f->Lista()->NumeroDeFilas());
        CapturarSiSePide(f, "3-cortes-mezclados");
        f->findChild<QAction*>("actAceptar")->trigger();
    });
    ASSERT_TRUE(VentanasSubsistemas().EditarDia(nullptr, kDia));
    EXPECT_EQ(visto, QStringList({"PRB - Editando la programación del dia: 09/03/2026", "6",
                                  "Nube 10:03:00", "10"}));
    EXPECT_EQ(Dia(),
              QStringList({"10/100 Sol 10:00:00", "10/200 Nube 10:03:00",
                           "10/300 ;CORTE DE LAS 10:05 10:06:10 L1", "10/400 SPOT1 10:06:10 L1",
                           "10/500 SPOT2 10:06:40 L1", "10/600 Mar 10:07:10",
                           "11/100 ;CORTE DE LAS 11:01 11:00:00 L2", "11/200 SPOT3 11:00:00 L2",
                           "11/300 Rio 11:00:30", "11/400 Roca 11:03:00"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    const QString guia = ExportarGuia();
    EXPECT_TRUE(guia.contains("Nube")) << guia.toStdString();
    EXPECT_FALSE(guia.contains("Luna")) << guia.toStdString();
    EXPECT_TRUE(guia.contains("SPOT3")) << guia.toStdString();
    const QString carpeta = qEnvironmentVariable("ZEL_CAPTURAS");
    if (!carpeta.isEmpty()) {
        QFile f(carpeta + "/4-guia.txt");
        if (f.open(QIODevice::WriteOnly))
            f.write(guia.toUtf8());
    }
}

// Cancelling from the window asks, restores the day and frees its lock.
TEST_F(EditaProgramacionTest, CancelarDesdeLaVentanaDevuelveElDia)
{
    std::unique_ptr<TfrmEditaProgramacion> f(TFrmBase::Crear<TfrmEditaProgramacion>(nullptr));
    f->EditarFecha(kDia);
    f->show();
    f->Lista()->Localizar(int(Id("Rio")));
    guion.respuestas = {mrYes, mrYes};
    f->findChild<QAction*>("actQuitar")->trigger();
    EXPECT_EQ(f->Lista()->NumeroDeFilas(), 5);
    f->findChild<QAction*>("actCancelar")->trigger();
    EXPECT_EQ(Instantanea(), antes);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
}

} // namespace

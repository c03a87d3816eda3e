#include "RevisaDBMySQL.h"
#include "TsmDBUtils.h"
#include "ZELGuia.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "BaseVariables.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QDate kDia(2025, 3, 5); // a Wednesday

QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Maps "\\HOST\Share" to a local folder in the program's INI file (section RECURSOS).
void MapearRecurso(const QString& recurso, const QString& carpeta)
{
    QFile f(ObtenerArchivoINI());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n[RECURSOS]\n" + recurso.toUtf8() + "=" + carpeta.toUtf8() + "\n");
}

class GuiaTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        // The three broadcaster tables the guide reads (columns as the broadcaster schema has them).
        Sql("CREATE TABLE configuracion (ID int(10) NOT NULL auto_increment PRIMARY KEY, RutaGuia varchar(255), RutaGuiaRespaldo varchar(255), NombreArchivo varchar(255), Extension varchar(16), FormatoFecha varchar(16) default 'AAAAMMDD', FormatoHora varchar(16) default 'HH:MM', JSON tinyint(1) default 0, EscaparXML tinyint(1) default 0, CharPrincipioGuia blob, CharAntesHora blob, CharClave blob, CharDespuesHora blob, CharFinalGuia blob, CharComerciales blob, IncluirTextos tinyint(1) default 1, FormatoEntradas varchar(20) default '%CLAVE%a', FormatoSalidas varchar(20) default '%CLAVE%b', LigarEntradasYSalidas tinyint(1) default 1, CodificarUTF8 tinyint(1) default 0, `EntradaDom00` tinyint(1) default 0, `EntradaLun00` tinyint(1) default 0, `EntradaMar00` tinyint(1) default 0, `EntradaMie00` tinyint(1) default 0, `EntradaJue00` tinyint(1) default 0, `EntradaVie00` tinyint(1) default 0, `EntradaSab00` tinyint(1) default 0, `SalidaDom00` tinyint(1) default 0, `SalidaLun00` tinyint(1) default 0, `SalidaMar00` tinyint(1) default 0, `SalidaMie00` tinyint(1) default 0, `SalidaJue00` tinyint(1) default 0, `SalidaVie00` tinyint(1) default 0, `SalidaSab00` tinyint(1) default 0, `EntradaDom01` tinyint(1) default 0, `EntradaLun01` tinyint(1) default 0, `EntradaMar01` tinyint(1) default 0, `EntradaMie01` tinyint(1) default 0, `EntradaJue01` tinyint(1) default 0, `EntradaVie01` tinyint(1) default 0, `EntradaSab01` tinyint(1) default 0, `SalidaDom01` tinyint(1) default 0, `SalidaLun01` tinyint(1) default 0, `SalidaMar01` tinyint(1) default 0, `SalidaMie01` tinyint(1) default 0, `SalidaJue01` tinyint(1) default 0, `SalidaVie01` tinyint(1) default 0, `SalidaSab01` tinyint(1) default 0, `EntradaDom02` tinyint(1) default 0, `EntradaLun02` tinyint(1) default 0, `EntradaMar02` tinyint(1) default 0, `EntradaMie02` tinyint(1) default 0, `EntradaJue02` tinyint(1) default 0, `EntradaVie02` tinyint(1) default 0, `EntradaSab02` tinyint(1) default 0, `SalidaDom02` tinyint(1) default 0, `SalidaLun02` tinyint(1) default 0, `SalidaMar02` tinyint(1) default 0, `SalidaMie02` tinyint(1) default 0, `SalidaJue02` tinyint(1) default 0, `SalidaVie02` tinyint(1) default 0, `SalidaSab02` tinyint(1) default 0, `EntradaDom03` tinyint(1) default 0, `EntradaLun03` tinyint(1) default 0, `EntradaMar03` tinyint(1) default 0, `EntradaMie03` tinyint(1) default 0, `EntradaJue03` tinyint(1) default 0, `EntradaVie03` tinyint(1) default 0, `EntradaSab03` tinyint(1) default 0, `SalidaDom03` tinyint(1) default 0, `SalidaLun03` tinyint(1) default 0, `SalidaMar03` tinyint(1) default 0, `SalidaMie03` tinyint(1) default 0, `SalidaJue03` tinyint(1) default 0, `SalidaVie03` tinyint(1) default 0, `SalidaSab03` tinyint(1) default 0, `EntradaDom04` tinyint(1) default 0, `EntradaLun04` tinyint(1) default 0, `EntradaMar04` tinyint(1) default 0, `EntradaMie04` tinyint(1) default 0, `EntradaJue04` tinyint(1) default 0, `EntradaVie04` tinyint(1) default 0, `EntradaSab04` tinyint(1) default 0, `SalidaDom04` tinyint(1) default 0, `SalidaLun04` tinyint(1) default 0, `SalidaMar04` tinyint(1) default 0, `SalidaMie04` tinyint(1) default 0, `SalidaJue04` tinyint(1) default 0, `SalidaVie04` tinyint(1) default 0, `SalidaSab04` tinyint(1) default 0, `EntradaDom05` tinyint(1) default 0, `EntradaLun05` tinyint(1) default 0, `EntradaMar05` tinyint(1) default 0, `EntradaMie05` tinyint(1) default 0, `EntradaJue05` tinyint(1) default 0, `EntradaVie05` tinyint(1) default 0, `EntradaSab05` tinyint(1) default 0, `SalidaDom05` tinyint(1) default 0, `SalidaLun05` tinyint(1) default 0, `SalidaMar05` tinyint(1) default 0, `SalidaMie05` tinyint(1) default 0, `SalidaJue05` tinyint(1) default 0, `SalidaVie05` tinyint(1) default 0, `SalidaSab05` tinyint(1) default 0, `EntradaDom06` tinyint(1) default 0, `EntradaLun06` tinyint(1) default 0, `EntradaMar06` tinyint(1) default 0, `EntradaMie06` tinyint(1) default 0, `EntradaJue06` tinyint(1) default 0, `EntradaVie06` tinyint(1) default 0, `EntradaSab06` tinyint(1) default 0, `SalidaDom06` tinyint(1) default 0, `SalidaLun06` tinyint(1) default 0, `SalidaMar06` tinyint(1) default 0, `SalidaMie06` tinyint(1) default 0, `SalidaJue06` tinyint(1) default 0, `SalidaVie06` tinyint(1) default 0, `SalidaSab06` tinyint(1) default 0, `EntradaDom07` tinyint(1) default 0, `EntradaLun07` tinyint(1) default 0, `EntradaMar07` tinyint(1) default 0, `EntradaMie07` tinyint(1) default 0, `EntradaJue07` tinyint(1) default 0, `EntradaVie07` tinyint(1) default 0, `EntradaSab07` tinyint(1) default 0, `SalidaDom07` tinyint(1) default 0, `SalidaLun07` tinyint(1) default 0, `SalidaMar07` tinyint(1) default 0, `SalidaMie07` tinyint(1) default 0, `SalidaJue07` tinyint(1) default 0, `SalidaVie07` tinyint(1) default 0, `SalidaSab07` tinyint(1) default 0, `EntradaDom08` tinyint(1) default 0, `EntradaLun08` tinyint(1) default 0, `EntradaMar08` tinyint(1) default 0, `EntradaMie08` tinyint(1) default 0, `EntradaJue08` tinyint(1) default 0, `EntradaVie08` tinyint(1) default 0, `EntradaSab08` tinyint(1) default 0, `SalidaDom08` tinyint(1) default 0, `SalidaLun08` tinyint(1) default 0, `SalidaMar08` tinyint(1) default 0, `SalidaMie08` tinyint(1) default 0, `SalidaJue08` tinyint(1) default 0, `SalidaVie08` tinyint(1) default 0, `SalidaSab08` tinyint(1) default 0, `EntradaDom09` tinyint(1) default 0, `EntradaLun09` tinyint(1) default 0, `EntradaMar09` tinyint(1) default 0, `EntradaMie09` tinyint(1) default 0, `EntradaJue09` tinyint(1) default 0, `EntradaVie09` tinyint(1) default 0, `EntradaSab09` tinyint(1) default 0, `SalidaDom09` tinyint(1) default 0, `SalidaLun09` tinyint(1) default 0, `SalidaMar09` tinyint(1) default 0, `SalidaMie09` tinyint(1) default 0, `SalidaJue09` tinyint(1) default 0, `SalidaVie09` tinyint(1) default 0, `SalidaSab09` tinyint(1) default 0, `EntradaDom10` tinyint(1) default 0, `EntradaLun10` tinyint(1) default 0, `EntradaMar10` tinyint(1) default 0, `EntradaMie10` tinyint(1) default 0, `EntradaJue10` tinyint(1) default 0, `EntradaVie10` tinyint(1) default 0, `EntradaSab10` tinyint(1) default 0, `SalidaDom10` tinyint(1) default 0, `SalidaLun10` tinyint(1) default 0, `SalidaMar10` tinyint(1) default 0, `SalidaMie10` tinyint(1) default 0, `SalidaJue10` tinyint(1) default 0, `SalidaVie10` tinyint(1) default 0, `SalidaSab10` tinyint(1) default 0, `EntradaDom11` tinyint(1) default 0, `EntradaLun11` tinyint(1) default 0, `EntradaMar11` tinyint(1) default 0, `EntradaMie11` tinyint(1) default 0, `EntradaJue11` tinyint(1) default 0, `EntradaVie11` tinyint(1) default 0, `EntradaSab11` tinyint(1) default 0, `SalidaDom11` tinyint(1) default 0, `SalidaLun11` tinyint(1) default 0, `SalidaMar11` tinyint(1) default 0, `SalidaMie11` tinyint(1) default 0, `SalidaJue11` tinyint(1) default 0, `SalidaVie11` tinyint(1) default 0, `SalidaSab11` tinyint(1) default 0, `EntradaDom12` tinyint(1) default 0, `EntradaLun12` tinyint(1) default 0, `EntradaMar12` tinyint(1) default 0, `EntradaMie12` tinyint(1) default 0, `EntradaJue12` tinyint(1) default 0, `EntradaVie12` tinyint(1) default 0, `EntradaSab12` tinyint(1) default 0, `SalidaDom12` tinyint(1) default 0, `SalidaLun12` tinyint(1) default 0, `SalidaMar12` tinyint(1) default 0, `SalidaMie12` tinyint(1) default 0, `SalidaJue12` tinyint(1) default 0, `SalidaVie12` tinyint(1) default 0, `SalidaSab12` tinyint(1) default 0, `EntradaDom13` tinyint(1) default 0, `EntradaLun13` tinyint(1) default 0, `EntradaMar13` tinyint(1) default 0, `EntradaMie13` tinyint(1) default 0, `EntradaJue13` tinyint(1) default 0, `EntradaVie13` tinyint(1) default 0, `EntradaSab13` tinyint(1) default 0, `SalidaDom13` tinyint(1) default 0, `SalidaLun13` tinyint(1) default 0, `SalidaMar13` tinyint(1) default 0, `SalidaMie13` tinyint(1) default 0, `SalidaJue13` tinyint(1) default 0, `SalidaVie13` tinyint(1) default 0, `SalidaSab13` tinyint(1) default 0, `EntradaDom14` tinyint(1) default 0, `EntradaLun14` tinyint(1) default 0, `EntradaMar14` tinyint(1) default 0, `EntradaMie14` tinyint(1) default 0, `EntradaJue14` tinyint(1) default 0, `EntradaVie14` tinyint(1) default 0, `EntradaSab14` tinyint(1) default 0, `SalidaDom14` tinyint(1) default 0, `SalidaLun14` tinyint(1) default 0, `SalidaMar14` tinyint(1) default 0, `SalidaMie14` tinyint(1) default 0, `SalidaJue14` tinyint(1) default 0, `SalidaVie14` tinyint(1) default 0, `SalidaSab14` tinyint(1) default 0, `EntradaDom15` tinyint(1) default 0, `EntradaLun15` tinyint(1) default 0, `EntradaMar15` tinyint(1) default 0, `EntradaMie15` tinyint(1) default 0, `EntradaJue15` tinyint(1) default 0, `EntradaVie15` tinyint(1) default 0, `EntradaSab15` tinyint(1) default 0, `SalidaDom15` tinyint(1) default 0, `SalidaLun15` tinyint(1) default 0, `SalidaMar15` tinyint(1) default 0, `SalidaMie15` tinyint(1) default 0, `SalidaJue15` tinyint(1) default 0, `SalidaVie15` tinyint(1) default 0, `SalidaSab15` tinyint(1) default 0, `EntradaDom16` tinyint(1) default 0, `EntradaLun16` tinyint(1) default 0, `EntradaMar16` tinyint(1) default 0, `EntradaMie16` tinyint(1) default 0, `EntradaJue16` tinyint(1) default 0, `EntradaVie16` tinyint(1) default 0, `EntradaSab16` tinyint(1) default 0, `SalidaDom16` tinyint(1) default 0, `SalidaLun16` tinyint(1) default 0, `SalidaMar16` tinyint(1) default 0, `SalidaMie16` tinyint(1) default 0, `SalidaJue16` tinyint(1) default 0, `SalidaVie16` tinyint(1) default 0, `SalidaSab16` tinyint(1) default 0, `EntradaDom17` tinyint(1) default 0, `EntradaLun17` tinyint(1) default 0, `EntradaMar17` tinyint(1) default 0, `EntradaMie17` tinyint(1) default 0, `EntradaJue17` tinyint(1) default 0, `EntradaVie17` tinyint(1) default 0, `EntradaSab17` tinyint(1) default 0, `SalidaDom17` tinyint(1) default 0, `SalidaLun17` tinyint(1) default 0, `SalidaMar17` tinyint(1) default 0, `SalidaMie17` tinyint(1) default 0, `SalidaJue17` tinyint(1) default 0, `SalidaVie17` tinyint(1) default 0, `SalidaSab17` tinyint(1) default 0, `EntradaDom18` tinyint(1) default 0, `EntradaLun18` tinyint(1) default 0, `EntradaMar18` tinyint(1) default 0, `EntradaMie18` tinyint(1) default 0, `EntradaJue18` tinyint(1) default 0, `EntradaVie18` tinyint(1) default 0, `EntradaSab18` tinyint(1) default 0, `SalidaDom18` tinyint(1) default 0, `SalidaLun18` tinyint(1) default 0, `SalidaMar18` tinyint(1) default 0, `SalidaMie18` tinyint(1) default 0, `SalidaJue18` tinyint(1) default 0, `SalidaVie18` tinyint(1) default 0, `SalidaSab18` tinyint(1) default 0, `EntradaDom19` tinyint(1) default 0, `EntradaLun19` tinyint(1) default 0, `EntradaMar19` tinyint(1) default 0, `EntradaMie19` tinyint(1) default 0, `EntradaJue19` tinyint(1) default 0, `EntradaVie19` tinyint(1) default 0, `EntradaSab19` tinyint(1) default 0, `SalidaDom19` tinyint(1) default 0, `SalidaLun19` tinyint(1) default 0, `SalidaMar19` tinyint(1) default 0, `SalidaMie19` tinyint(1) default 0, `SalidaJue19` tinyint(1) default 0, `SalidaVie19` tinyint(1) default 0, `SalidaSab19` tinyint(1) default 0, `EntradaDom20` tinyint(1) default 0, `EntradaLun20` tinyint(1) default 0, `EntradaMar20` tinyint(1) default 0, `EntradaMie20` tinyint(1) default 0, `EntradaJue20` tinyint(1) default 0, `EntradaVie20` tinyint(1) default 0, `EntradaSab20` tinyint(1) default 0, `SalidaDom20` tinyint(1) default 0, `SalidaLun20` tinyint(1) default 0, `SalidaMar20` tinyint(1) default 0, `SalidaMie20` tinyint(1) default 0, `SalidaJue20` tinyint(1) default 0, `SalidaVie20` tinyint(1) default 0, `SalidaSab20` tinyint(1) default 0, `EntradaDom21` tinyint(1) default 0, `EntradaLun21` tinyint(1) default 0, `EntradaMar21` tinyint(1) default 0, `EntradaMie21` tinyint(1) default 0, `EntradaJue21` tinyint(1) default 0, `EntradaVie21` tinyint(1) default 0, `EntradaSab21` tinyint(1) default 0, `SalidaDom21` tinyint(1) default 0, `SalidaLun21` tinyint(1) default 0, `SalidaMar21` tinyint(1) default 0, `SalidaMie21` tinyint(1) default 0, `SalidaJue21` tinyint(1) default 0, `SalidaVie21` tinyint(1) default 0, `SalidaSab21` tinyint(1) default 0, `EntradaDom22` tinyint(1) default 0, `EntradaLun22` tinyint(1) default 0, `EntradaMar22` tinyint(1) default 0, `EntradaMie22` tinyint(1) default 0, `EntradaJue22` tinyint(1) default 0, `EntradaVie22` tinyint(1) default 0, `EntradaSab22` tinyint(1) default 0, `SalidaDom22` tinyint(1) default 0, `SalidaLun22` tinyint(1) default 0, `SalidaMar22` tinyint(1) default 0, `SalidaMie22` tinyint(1) default 0, `SalidaJue22` tinyint(1) default 0, `SalidaVie22` tinyint(1) default 0, `SalidaSab22` tinyint(1) default 0, `EntradaDom23` tinyint(1) default 0, `EntradaLun23` tinyint(1) default 0, `EntradaMar23` tinyint(1) default 0, `EntradaMie23` tinyint(1) default 0, `EntradaJue23` tinyint(1) default 0, `EntradaVie23` tinyint(1) default 0, `EntradaSab23` tinyint(1) default 0, `SalidaDom23` tinyint(1) default 0, `SalidaLun23` tinyint(1) default 0, `SalidaMar23` tinyint(1) default 0, `SalidaMie23` tinyint(1) default 0, `SalidaJue23` tinyint(1) default 0, `SalidaVie23` tinyint(1) default 0, `SalidaSab23` tinyint(1) default 0)");
        Sql("CREATE TABLE programaciones (ID int auto_increment PRIMARY KEY, id_cancion int, fecha date, Clave varchar(30) NOT NULL default '', posicion int, hora tinyint unsigned, tabla varchar(20), Titulo varchar(200), Interpretes text, Duracion time, GUID varchar(50), EsVestidura tinyint(1) unsigned default 0, Ligado int default 0, RazonNoProg text, FechaAutomatizacion datetime, PuntoPisada double default -1, EsPisador tinyint(1) default 0, Cue double, FadeOnCue tinyint(1) default 1, FadeTimeMS double, PisadaVolAudioPrincipal int default 100, PisadorHuerfano tinyint(1) default 0)");
        Sql("CREATE TABLE audio (ID int auto_increment PRIMARY KEY, Clave varchar(30), Titulo varchar(200), Automatizacion blob)");
        const QString base = CarpetaPruebas() + "/" + NombreBD();
        guias = base + "/Guias";
        respaldo = base + "/Respaldo";
        QDir().mkpath(guias);
        QDir().mkpath(respaldo);
        const QString host = "CABINA" + NombreBD().right(6).toUpper();
        MapearRecurso("\\\\" + host + "\\Guias", guias);
        MapearRecurso("\\\\" + host + "\\Respaldo", respaldo);
        carpetas = "RutaGuia = '\\\\\\\\" + host + "\\\\Guias\\\\', RutaGuiaRespaldo = '\\\\\\\\" + host
                   + "\\\\Respaldo\\\\'";
        Sql("INSERT INTO configuracion (ID) VALUES (1)");
        Sql("UPDATE configuracion SET " + carpetas);
        InsertarDia();
    }

    void InsertarDia()
    {
        Sql("INSERT INTO audio (ID, Clave, Titulo, Automatizacion) VALUES "
            "(1, 'CAN001', '100% Amor', '%EVENTO%%COMA_GUID%;%TITULO%;%INTERPRETE,8%'),"
            "(2, 'CAN002', 'Ésta', NULL), (3, 'CAN003', 'Tres', NULL),"
            "(4, 'CAN004', 'Dime', NULL), (5, 'VOZ001', 'Voz', NULL)");
        Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, Clave, Titulo, "
            "Interpretes, Duracion, GUID, Ligado, EsVestidura, PuntoPisada, EsPisador, Cue, "
            "FadeOnCue, FadeTimeMS, PisadaVolAudioPrincipal, RazonNoProg) VALUES "
            "('2025-03-05', 7, 100, 'audio', 1, 'CAN001 X', '100% Amor', 'Ñandú Pérez', "
            " '00:03:35', 'g1', 0, 0, -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 7, 200, 'audio', 2, 'CAN002', 'Ésta', 'Ana', '00:04:00', 'g2', 3, 0, "
            " 12.25, 0, 5.5, 0, 1500, 60, NULL),"
            "('2025-03-05', 7, 300, 'audio', -1, '', NULL, NULL, NULL, 'g3', 0, 0, -1, 0, NULL, 1, "
            " NULL, 100, 'Sin candidatos'),"
            "('2025-03-05', 7, 400, 'audio', 3, 'CAN003', 'Tres', 'Luis', '00:03:00', 'g4', 3, 0, "
            " -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 7, 500, 'comandos', -3, '@COMERCIALES', NULL, NULL, '00:02:00', 'g5', "
            " 0, 0, -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 8, 100, 'audio', 4, 'CAN004', 'Dime \"sí\"', 'Ñu & Cía', '00:03:20', "
            " 'g6', 0, 0, -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 8, 200, 'audio', 5, 'VOZ001', 'Voz', 'Locutor', '00:00:10', 'g7', 0, 1,"
            " 2, 1, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 8, 300, 'textos', -1, 'TXT1', 'Aviso', NULL, '00:00:30', 'g8', 0, 0, "
            " -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-06', 0, 100, 'audio', 1, 'CAN001', '100% Amor', NULL, '00:03:35', 'g9', 0, "
            " 0, -1, 0, NULL, 1, NULL, 100, NULL)");
        Sql("UPDATE configuracion SET EntradaMie08 = 1, SalidaMie08 = 1");
    }

    void PresetTexto()
    {
        Sql("UPDATE configuracion SET NombreArchivo = '%SIGLAS%_%FECHA%', Extension = 'ks1', "
            "EscaparXML = 0, CodificarUTF8 = 0, FormatoHora = 'HH:nn', CharPrincipioGuia = '', "
            "CharAntesHora = ';%HORA%', CharClave = '%EVENTO%%COMA_GUID%', "
            "CharComerciales = '%EVENTO%', CharDespuesHora = '', "
            "CharFinalGuia = '@GUIA,%SIGLAS%_%FECHA_SIGUIENTE%.ks1'");
    }

    void PresetXML()
    {
        Sql("UPDATE configuracion SET NombreArchivo = '%SIGLAS%_%FECHA%', Extension = 'xm1', "
            "EscaparXML = 1, CodificarUTF8 = 1, FormatoFecha = 'yyyy-mm-dd', FormatoHora = 'h', "
            "CharPrincipioGuia = '<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\r\\n"
            "<GUIAPRINCIPAL FECHA=\"%FECHA%\">', "
            "CharAntesHora = '  <HORA H=\"%HORA%\">', CharClave = '%XML_EVENTO_KESTRO%', "
            "CharComerciales = '%XML_EVENTO_KESTRO%', CharDespuesHora = '  </HORA>', "
            "CharFinalGuia = '  <EVENTO COMANDO=\"@GUIA\" "
            "PARAMETRO=\"%SIGLAS%_%FECHA_SIGUIENTE%.xm1\"/>\\r\\n</GUIAPRINCIPAL>'");
    }

    TGuiaDiaria Guia(const QString& computadoraKestro = {})
    {
        TGuiaDiaria::TContexto c;
        c.Conexion = Coneccion();
        c.Siglas = "ABC";
        c.ComputadoraKestro = computadoraKestro;
        c.MostrarProgreso = false;
        c.RegistrarActividad = [this](const QString& accion, const QString& objeto, qint64 id) {
            actividades << accion + "|" + objeto + "|" + QString::number(id);
        };
        return TGuiaDiaria(c);
    }

    void CompararConDorada(const QString& archivo, const QString& dorada)
    {
        const QByteArray esperado = Leer(QStringLiteral(ZEL_DATOS_PRUEBA) + "/" + dorada);
        ASSERT_FALSE(esperado.isEmpty()) << dorada.toStdString();
        const QByteArray obtenido = Leer(archivo);
        EXPECT_EQ(obtenido, esperado) << obtenido.toStdString();
    }

    QString guias;
    QString respaldo;
    QString carpetas; // SET clause of the two guide folders
    QStringList actividades;
};

} // namespace

TEST_F(GuiaTest, GuiaDeTextoByteAByte)
{
    PresetTexto();
    TGuiaDiaria guia = Guia();
    ASSERT_TRUE(guia.Generar(0, kDia)) << guia.Error().toStdString();
    EXPECT_EQ(guia.NombreArchivo(kDia), guias + "/ABC_20250305.ks1");
    CompararConDorada(guias + "/ABC_20250305.ks1", "guia_ks1.ks1");
    EXPECT_EQ(Leer(respaldo + "/ABC_20250305.ks1"), Leer(guias + "/ABC_20250305.ks1"));
    EXPECT_EQ(actividades, QStringList{"Automatizar programaciòn del 05/03/2025|Programaciones|45721"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE fecha = '2025-03-05' AND "
                    "FechaAutomatizacion IS NULL").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE FechaAutomatizacion IS NULL").toInt(), 1);
}

TEST_F(GuiaTest, GuiaXMLByteAByte)
{
    PresetXML();
    TGuiaDiaria guia = Guia(QStringLiteral("CABINA"));
    ASSERT_TRUE(guia.Generar(0, kDia)) << guia.Error().toStdString();
    CompararConDorada(guias + "/ABC_2025-03-05.xm1", "guia_xm1.xm1");
}

TEST_F(GuiaTest, SinPisadoresYSinProgramacion)
{
    PresetTexto();
    Sql("UPDATE configuracion SET LigarEntradasYSalidas = 0, EntradaMie08 = 0");
    TGuiaDiaria guia = Guia();
    ASSERT_TRUE(guia.Generar(ogSinPisadores, kDia));
    const QByteArray texto = Leer(guias + "/ABC_20250305.ks1");
    EXPECT_FALSE(texto.contains("VOZ001"));
    EXPECT_TRUE(texto.contains(";08:00\r\nCAN004,g6\r\nCAN004b\r\nTXT1,g8\r\n"));

    EXPECT_FALSE(guia.Generar(0, QDate(2025, 3, 7)));
    EXPECT_TRUE(guia.SinProgramacion());
    EXPECT_EQ(guia.Error(), QStringLiteral("No hay programación en ABC para la fecha 07/03/2025."));
    EXPECT_FALSE(QFile::exists(guias + "/ABC_20250307.ks1"));
}

TEST_F(GuiaTest, ConfiguracionIncorrectaOCopiaFallidaNoSellan)
{
    PresetTexto();
    struct Caso {
        const char* cambio;
        const char* error;
    };
    const Caso casos[] = {
        {"Extension = ''", "No se ha configurado correctamente la generación de guias."},
        {"NombreArchivo = '   '", "No se ha configurado correctamente la generación de guias."},
        {"NombreArchivo = '../%SIGLAS%'", "no es un nombre de archivo válido"},
        {"RutaGuia = '\\\\\\\\OTRA\\\\NoHay\\\\'", "No existe el directorio en el que se guardan las guias."},
        {"RutaGuiaRespaldo = '/no/existe/'", "No existe el directorio de respaldo"},
    };
    for (const Caso& c : casos) {
        PresetTexto();
        Sql("UPDATE configuracion SET " + carpetas);
        Sql(QStringLiteral("UPDATE configuracion SET ") + c.cambio);
        TGuiaDiaria guia = Guia();
        EXPECT_FALSE(guia.Generar(0, kDia)) << c.cambio;
        EXPECT_TRUE(guia.Error().contains(QString::fromUtf8(c.error))) << guia.Error().toStdString();
    }

    // The guide's target is a folder: the copy fails, nothing is stamped.
    PresetTexto();
    Sql("UPDATE configuracion SET " + carpetas);
    Sql("UPDATE configuracion SET RutaGuiaRespaldo = NULL");
    QDir().mkpath(guias + "/ABC_20250305.ks1");
    TGuiaDiaria guia = Guia();
    EXPECT_FALSE(guia.Generar(0, kDia));
    EXPECT_TRUE(guia.Error().startsWith("No fue posible copiar la guia")) << guia.Error().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE FechaAutomatizacion IS NOT NULL").toInt(), 0);
}

TEST_F(GuiaTest, ClavesQueFaltanEnCabina)
{
    const QString bdKestro = CrearOtraBD("kestro");
    const QString host = ServidorPrueba().host;
    const QString audio = CarpetaPruebas() + "/" + NombreBD() + "/Audio";
    QDir().mkpath(audio);
    MapearRecurso("\\\\" + host + "\\Audio", audio);
    QFile(audio + "/can001.mp3").open(QIODevice::WriteOnly);
    QFile(audio + "/voz.mp3").open(QIODevice::WriteOnly);
    QFile(guias + "/x").open(QIODevice::WriteOnly); // outside the share: never looked at
    auto kestro = NuevaConeccion(host, bdKestro, UsuarioBD(), PasswordBD(), 2, false);
    ASSERT_TRUE(kestro);
    EjecutarSQL(kestro.get(), "CREATE TABLE Audio (ID int auto_increment PRIMARY KEY, Clave "
                              "varchar(30), Archivo varchar(255), Texto text)");
    EjecutarSQL(kestro.get(), "INSERT INTO Audio (Clave, Archivo, Texto) VALUES "
                              "('CAN001', 'can001.mp3', NULL), ('CAN002', 'falta.mp3', NULL), "
                              "('CAN003', '', 'un texto'), ('CAN004', '../Guias/x', NULL), "
                              "('VOZ001', 'voz.mp3', NULL)");
    QString lista;
    VerificarClavesEnCabina(host, lista, kDia, Coneccion(), bdKestro);
    EXPECT_EQ(lista, "CAN002,CAN004,TXT1");

    VerificarClavesEnCabina(host, lista, kDia, Coneccion(), "no_hay_kestro");
    EXPECT_EQ(lista, "No fuè posible conectarse a la bases de datos de kestro en cabina");
}

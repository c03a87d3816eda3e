#include "ZelDmPrueba.h"

#include "ZelTestEnv.h"
#include "tsmExcepciones.h"

#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include <QCryptographicHash>
#include <QDeadlineTimer>

#include <memory>
#include <optional>

namespace {
const QString kProceso = QStringLiteral("PROGRAMACION");
const QString kDia = QStringLiteral("2026-03-02");
} // namespace

TEST_F(ZelDmTest, BloqueoPropioSeAnidaYSeLibera)
{
    Abrir();
    dm->BloquearProceso(kProceso, kDia);
    dm->BloquearProceso(kProceso, kDia);
    EXPECT_EQ(Valor("SELECT Cantidad FROM ProcesosBloqueados").toInt(), 2);
    QString usuario, ip;
    EXPECT_FALSE(dm->ProcesoBloqueado(kProceso, usuario, kDia, ip));
    dm->DesbloquearProceso(kProceso, kDia);
    EXPECT_EQ(Valor("SELECT Cantidad FROM ProcesosBloqueados").toInt(), 1);
    dm->DesbloquearProceso(kProceso, kDia);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    dm->DesbloquearProceso(kProceso, kDia); // nothing left: nothing happens
    {
        TBloqueoProceso bloqueo(*dm, kProceso, kDia);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 1);
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
}

TEST_F(ZelDmTest, BloqueoAjenoSeReportaConNombreEIP)
{
    Abrir();
    Sql("INSERT INTO UsuariosZEL (Nombre, Login) VALUES ('Ana Ruiz', 'ana')");
    const QString otro = Valor("SELECT ID FROM UsuariosZEL WHERE Login = 'ana'").toString();
    const QString mio = QString::number(dm->IDUsuarioActual());
    struct Caso
    {
        QString usuario, ip;
        bool bloquea;
        QString nombre;
    } casos[] = {
        {otro, dm->IPLocal(), true, "Ana Ruiz"},               // another user on this computer
        {mio, "10.20.30.40", true, dm->NombreUsuarioActual()}, // me on another computer
        {mio, dm->IPLocal(), false, ""},                       // me here
    };
    for (const Caso& c : casos) {
        Sql("DELETE FROM ProcesosBloqueados");
        Sql(QStringLiteral("INSERT INTO ProcesosBloqueados (ID_Usuario, IP, Proceso, Extra, "
                           "Cantidad) VALUES ('%1', '%2', 'PROGRAMACION', '%3', NULL)")
                .arg(c.usuario, c.ip, kDia));
        QString usuario, ip;
        EXPECT_EQ(dm->ProcesoBloqueado(kProceso, usuario, kDia, ip), c.bloquea)
            << c.ip.toStdString();
        EXPECT_EQ(usuario, c.nombre);
        EXPECT_EQ(ip, c.bloquea ? c.ip : QString());
        // Another day is never blocked by it.
        EXPECT_FALSE(dm->ProcesoBloqueado(kProceso, usuario, "2026-03-03", ip));
    }
    // A NULL count counts as 1: my own lock goes at the first release.
    dm->DesbloquearProceso(kProceso, kDia);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
}

// A run that works under another identity (the scheduling engine's) holds and checks its locks
// under that identity, apart from the logged-in user's.
TEST_F(ZelDmTest, BloqueoBajoOtraIdentidad)
{
    Abrir();
    const TIdentidadProceso motor{dm->IDUsuarioActual() + 50, "Motor", "10.9.9.9"};
    QString usuario, ip;
    {
        TBloqueoProceso bloqueo(*dm, motor, kProceso, kDia);
        TBloqueoProceso anidado(*dm, motor, kProceso, kDia);
        EXPECT_EQ(Valor("SELECT Cantidad FROM ProcesosBloqueados WHERE IP = '10.9.9.9'").toInt(),
                  2);
        EXPECT_FALSE(dm->ProcesoBloqueado(motor, kProceso, usuario, kDia, ip));
        EXPECT_TRUE(dm->ProcesoBloqueado(kProceso, usuario, kDia, ip));
        EXPECT_EQ(ip, "10.9.9.9");
        // Releasing the logged-in user's lock leaves the other identity's alone.
        dm->DesbloquearProceso(kProceso, kDia);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 1);
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    EXPECT_EQ(dm->IdentidadActual().idUsuario, dm->IDUsuarioActual());
    EXPECT_EQ(dm->IdentidadActual().ip, dm->IPLocal());
}

// Taking a lock decides by itself: a day held by another user or computer is refused with the
// holder's name and IP, never given to a second holder.
TEST_F(ZelDmTest, UnBloqueoNoTieneDosDuenos)
{
    Abrir();
    Sql("INSERT INTO UsuariosZEL (ID, Nombre, Login) VALUES (901, 'Ana', 'ana9'), (902, 'Beto', "
        "'beto9')");
    const TIdentidadProceso ana{901, "Ana", "10.0.0.1"};
    const TIdentidadProceso beto{902, "Beto", "10.0.0.2"};
    const TIdentidadProceso anaEnOtra{901, "Ana", "10.0.0.3"};
    QString usuario, ip;
    ASSERT_TRUE(dm->IntentarBloquearProceso(ana, kProceso, kDia, usuario, ip));
    for (const TIdentidadProceso& otro : {beto, anaEnOtra}) {
        EXPECT_FALSE(dm->IntentarBloquearProceso(otro, kProceso, kDia, usuario, ip));
        EXPECT_EQ(usuario, "Ana");
        EXPECT_EQ(ip, "10.0.0.1");
        EXPECT_THROW(dm->BloquearProceso(otro, kProceso, kDia), EProcesoBloqueado);
        // Another day is free.
        EXPECT_TRUE(dm->IntentarBloquearProceso(otro, kProceso, "2026-03-09", usuario, ip));
        dm->DesbloquearProceso(otro, kProceso, "2026-03-09");
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 1);
    // The holder nests; once released the day goes to the next one.
    EXPECT_TRUE(dm->IntentarBloquearProceso(ana, kProceso, kDia, usuario, ip));
    EXPECT_EQ(Valor("SELECT Cantidad FROM ProcesosBloqueados").toInt(), 2);
    dm->DesbloquearProceso(ana, kProceso, kDia);
    dm->DesbloquearProceso(ana, kProceso, kDia);
    EXPECT_TRUE(dm->IntentarBloquearProceso(beto, kProceso, kDia, usuario, ip));
    EXPECT_EQ(Valor("SELECT ID_Usuario FROM ProcesosBloqueados").toString(), "902");
}

TEST_F(ZelDmTest, DesbloquearProcesosDeUsuarioLimpiaUsuarioYComputadora)
{
    Abrir();
    const QString mio = QString::number(dm->IDUsuarioActual());
    Sql(QStringLiteral("INSERT INTO ProcesosBloqueados (ID_Usuario, IP, Proceso, Extra) VALUES "
                       "('%1', '10.0.0.9', 'PROGRAMACION', 'a'), ('77', '%2', 'PROGRAMACION', "
                       "'b'), ('77', '10.0.0.9', 'PROGRAMACION', 'c')")
            .arg(mio, dm->IPLocal()));
    dm->DesbloquearProcesosDeUsuario();
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Extra) FROM ProcesosBloqueados").toString(), "c");
}

TEST_F(ZelDmTest, PermisosDelUsuarioActual)
{
    Sql(QStringLiteral("INSERT INTO UsuariosZEL (Nombre, Login, Password, pUsuarios, "
                       "pReportes) VALUES ('Luis', 'luis', '%1', 1, 0)")
            .arg(QString::fromLatin1(
                QCryptographicHash::hash("clave'1", QCryptographicHash::Md5).toHex().toUpper())));
    dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), "PRB");
    EXPECT_FALSE(dm->AbrirUsuarioActual("luis", "otra"));
    ASSERT_TRUE(dm->AbrirUsuarioActual("luis", "clave'1"));
    EXPECT_EQ(dm->NombreUsuarioActual(), "Luis");
    EXPECT_TRUE(dm->TienePermiso("PUSUARIOS"));
    EXPECT_FALSE(dm->TienePermiso("pReportes"));
    EXPECT_THROW(dm->TienePermiso("pNoExiste"), EDatabaseError);
    EXPECT_EQ(dm->NombreDeUsuario(dm->IDUsuarioActual()), "Luis");
    EXPECT_EQ(dm->NombreDeUsuario(999), "");
}

// Reading the current user again keeps the row read before when the row is gone or the read
// fails: the permissions still answer.
TEST_F(ZelDmTest, RelecturaFallidaConservaAlUsuarioActual)
{
    Abrir();
    const int id = dm->IDUsuarioActual();
    Sql(QStringLiteral("UPDATE UsuariosZEL SET pReportes = 0 WHERE ID = %1").arg(id));
    Sql("RENAME TABLE UsuariosZEL TO UsuariosZELAparte");
    EXPECT_THROW(dm->ReleerUsuarioActual(), EDatabaseError);
    EXPECT_EQ(dm->IDUsuarioActual(), id);
    EXPECT_TRUE(dm->TienePermiso("pReportes"));
    Sql("RENAME TABLE UsuariosZELAparte TO UsuariosZEL");
    ASSERT_TRUE(dm->ReleerUsuarioActual());
    EXPECT_FALSE(dm->TienePermiso("pReportes"));

    Sql(QStringLiteral("DELETE FROM UsuariosZEL WHERE ID = %1").arg(id));
    EXPECT_FALSE(dm->ReleerUsuarioActual());
    EXPECT_EQ(dm->IDUsuarioActual(), id);
    EXPECT_TRUE(dm->TienePermiso("pUsuarios"));

    // A login that finds nobody leaves no user; asking a permission then says why.
    EXPECT_FALSE(dm->AbrirUsuarioActual("qorvu", "qorvu"));
    EXPECT_FALSE(dm->HayUsuarioActual());
    try {
        dm->TienePermiso("pUsuarios");
        ADD_FAILURE() << "sin excepción";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(),
                  "No hay un usuario en sesión: no es posible revisar el permiso pUsuarios");
    }
}

TEST_F(ZelDmTest, DatosDeCancionSegunSusArchivos)
{
    Abrir();
    const int vest = Categoria("Rompecortes", false, true);
    const int musica = Categoria("Pop");
    const int una = Cancion("Una", {vest, musica}, 200);
    const int dos = Cancion("Dos", {musica});
    const int a = Artista("Ana");
    const int b = Artista("Beto");
    AsignarArtista(una, a, 1, 1);
    AsignarArtista(una, b, 2, 2);
    Sql(QStringLiteral("INSERT INTO AudioArchivos (ID_Audio, PuntoPisadaDefault, FadeTimeMS, "
                       "PisadaVolAudioPrincipal) VALUES (%1, 12.5, NULL, 80)")
            .arg(una));
    Sql(QStringLiteral("INSERT INTO AudioArchivos (ID_Audio, PuntoPisadaDefault, FadeTimeMS, "
                       "PisadaVolAudioPrincipal) VALUES (%1, 3, 900, 50), (%1, 4, 800, 60)")
            .arg(dos));

    const TDatosCancion d1 = dm->DatosDeCancion(una);
    EXPECT_EQ(d1.Titulo, "Una");
    EXPECT_EQ(d1.Interpretes, "Ana");
    EXPECT_DOUBLE_EQ(d1.Duracion, 200);
    EXPECT_TRUE(d1.EsVestidura);
    EXPECT_EQ(d1.Artistas.size(), 2);
    EXPECT_EQ(d1.Categorias.size(), 2);
    EXPECT_DOUBLE_EQ(d1.PuntoPisada, 12.5);
    EXPECT_EQ(d1.FadeTimeMS, -1);
    EXPECT_EQ(d1.PisadaVolAudioPrincipal, 80);

    const TDatosCancion d2 = dm->DatosDeCancion(dos);
    EXPECT_FALSE(d2.EsVestidura);
    EXPECT_DOUBLE_EQ(d2.PuntoPisada, -1);
    EXPECT_EQ(d2.FadeTimeMS, -1);
    EXPECT_EQ(d2.PisadaVolAudioPrincipal, 100);
    EXPECT_FALSE(dm->AgruparInterpretes(0));
    EXPECT_FALSE(dm->AgruparInterpretes(musica));
}

TEST_F(ZelDmTest, ColumnasDeRolesYCamposParaReglas)
{
    Abrir();
    Sql("DELETE FROM RolesArtistas"); // the system roles, replaced by the test's own
    Sql("INSERT INTO RolesArtistas (ID, Nombre) VALUES (1, 'Intérprete'), (2, 'Autor'), (5, "
        "'Solista'), (6, 'Coro de niños')");
    TVistaDeColumnas vista{"tvCanciones", {}};
    int posicion = -1;
    QString select;
    dm->AgregarColumnasDeRoles(&vista, posicion, select, true, "ai", "i");
    QStringList campos;
    for (const TColumnDefinition& c : vista.Columnas)
        campos << c.FieldName;
    EXPECT_EQ(campos, QStringList({"Interprete", "Autor", "Solista", "Coro de niños"}));
    EXPECT_FALSE(vista.Columnas.first().Visible);
    // The select text runs as part of a song query.
    const int c = Cancion("X");
    const int a = Artista("Ana");
    const int b = Artista("Beto");
    AsignarArtista(c, a, 1, 2);
    AsignarArtista(c, b, 1, 1);
    auto q = dm->AbrirQry("SELECT a.ID, " + select +
                          " FROM audio a LEFT JOIN AudioArtistas ai ON "
                          "ai.ID_Audio = a.ID LEFT JOIN Artistas i ON i.ID = ai.ID_Artista GROUP "
                          "BY a.ID");
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("Interprete").AsString(), "Beto / Ana");

    TNombresDeCampos reglas;
    dm->NombresDeCamposParaReglas(reglas);
    ASSERT_EQ(reglas.size(), 4 + 13);
    EXPECT_EQ(reglas[0].Campo, "Rol1");
    EXPECT_EQ(reglas[0].Caption, "Intérprete");
    EXPECT_EQ(reglas[4].Campo, "Titulo");
    EXPECT_EQ(reglas[15].Campo, "ID_CodigoSonoro");
    EXPECT_EQ(reglas[15].Alias, "a");
    EXPECT_EQ(reglas[6].Caption, "Ritmo");
}

// A lock lives as long as its holder's connection: a login elsewhere by the same user, or any
// login on that computer, leaves it; another user and a second copy of the program of the same
// user are kept out. Once the holder is gone (its program killed) the next taker gets the item,
// and that user's next login clears the row.
TEST_F(ZelDmTest, BloqueoViveMientrasViveSuDueno)
{
    Abrir();
    Sql("INSERT INTO UsuariosZEL (ID, Nombre, Login) VALUES (902, 'Beto', 'beto9')");
    const TIdentidadProceso yo = dm->IdentidadActual();
    const TIdentidadProceso beto{902, "Beto", "10.0.0.2"};
    auto primera = OtraConeccionPrueba(NombreBD());
    QString usuario, ip;
    ASSERT_TRUE(dm->IntentarBloquearProceso(yo, kProceso, kDia, usuario, ip, primera.get()));
    dm->DesbloquearProcesosDeUsuario(Coneccion());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 1);
    for (const TIdentidadProceso& otro : {beto, yo}) {
        SCOPED_TRACE(otro.nombreUsuario.toStdString());
        EXPECT_FALSE(dm->IntentarBloquearProceso(otro, kProceso, kDia, usuario, ip, Coneccion()));
        EXPECT_EQ(usuario, dm->NombreUsuarioActual());
        EXPECT_EQ(ip, yo.ip);
        EXPECT_TRUE(dm->ProcesoBloqueado(otro, kProceso, usuario, kDia, ip, Coneccion()));
        // What the refused one releases is not the holder's.
        dm->DesbloquearProceso(otro, kProceso, kDia, Coneccion());
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 1);
    }

    // The holder's program is killed: its row stays, its server lock goes.
    const auto matar = [&](std::unique_ptr<TZConnection>& c, const QString& dia) {
        const int id = ObtenerEnteroSQL(c.get(), "SELECT CONNECTION_ID() AS ID", "ID", 0);
        Sql(QStringLiteral("KILL %1").arg(id));
        const QString sql = "SELECT IFNULL(IS_USED_LOCK(" +
                            CandadoDeProcesoSQL(TextoSQL(kProceso), TextoSQL(dia)) +
                            "), 0) = " + QString::number(id);
        QDeadlineTimer limite(10000);
        while (Valor(sql).toInt() == 1)
            ASSERT_FALSE(limite.hasExpired());
        c.reset();
    };
    matar(primera, kDia);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 1);
    EXPECT_FALSE(dm->ProcesoBloqueado(beto, kProceso, usuario, kDia, ip, Coneccion()));
    ASSERT_TRUE(dm->IntentarBloquearProceso(beto, kProceso, kDia, usuario, ip, Coneccion()));
    EXPECT_EQ(FilasSQL("SELECT ID_Usuario, IP FROM ProcesosBloqueados"),
              QStringList{"902|10.0.0.2"});
    dm->DesbloquearProceso(beto, kProceso, kDia, Coneccion());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);

    // A login clears the rows of dead holders of this user and keeps the live ones.
    auto muerta = OtraConeccionPrueba(NombreBD());
    ASSERT_TRUE(dm->IntentarBloquearProceso(yo, kProceso, kDia, usuario, ip, muerta.get()));
    auto viva = OtraConeccionPrueba(NombreBD());
    ASSERT_TRUE(dm->IntentarBloquearProceso(yo, kProceso, "2026-03-03", usuario, ip, viva.get()));
    matar(muerta, kDia);
    dm->DesbloquearProcesosDeUsuario(Coneccion());
    EXPECT_EQ(FilasSQL("SELECT Extra FROM ProcesosBloqueados"), QStringList{"2026-03-03"});
    dm->DesbloquearProceso(yo, kProceso, "2026-03-03", viva.get());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
}

// The module's connections come back by themselves after the server dropped them (overnight):
// the broadcaster's and the catalogue's.
TEST_F(ZelDmTest, LasConexionesDelModuloVuelvenSolas)
{
    dm->DataModuleCreate(Dialogos());
    Abrir();
    Sql("UPDATE configuracion SET TiempoSeparacionArtista = '00:00:00'");
    for (const TCorteSesion corte : {TCorteSesion::Kill, TCorteSesion::TiempoDeEspera}) {
        CortarSesionPrueba(*dm->dbZEL(), corte);
        CortarSesionPrueba(*dm->dbEstaciones(), corte);
        EXPECT_EQ(dm->AbrirQry("SELECT COUNT(*) FROM Asignacion")->Value(0).toInt(), 168);
        EXPECT_EQ(dm->EjecutarSQL("UPDATE configuracion SET TiempoSeparacionArtista = '00:30:00'"),
                  1);
        dm->RegistrarActividad("Prueba", "Reconexion", 1);
        EXPECT_EQ(dm->NombreDeUsuario(dm->IDUsuarioActual()), dm->NombreUsuarioActual());
        EXPECT_GE(ObtenerEnteroSQL(dm->dbEstaciones(), "SELECT COUNT(*) FROM Estaciones"), 0);
        EXPECT_EQ(ObtenerValorSQL(dm->dbZEL(), "SELECT @@SESSION.sql_mode").toString(),
                  "NO_ENGINE_SUBSTITUTION");
        Sql("UPDATE configuracion SET TiempoSeparacionArtista = '00:00:00'");
    }
    EXPECT_EQ(Actividad().count("Prueba"), 2);
}

// A day lock whose connection the server dropped is gone (another computer may take the day):
// whatever runs under it stops with the message that says so, and releasing it sends nothing;
// then the connection serves again.
TEST_F(ZelDmTest, BloqueoPerdidoConLaConexionDetieneElTrabajo)
{
    Abrir();
    Sql("INSERT INTO UsuariosZEL (ID, Nombre, Login) VALUES (902, 'Beto', 'beto9')");
    Sql("UPDATE configuracion SET TiempoSeparacionArtista = '00:00:00'");
    const TIdentidadProceso yo = dm->IdentidadActual();
    const TIdentidadProceso beto{902, "Beto", "10.0.0.2"};
    const QString perdida =
        "Se perdió la conexión con el servidor MySQL de \"" + ServidorPrueba().host +
        "\" y con ella lo que su sesión tenía: el bloqueo del proceso "
        "PROGRAMACION de 2026-03-02. Una conexión nueva no lo recupera, así que "
        "el trabajo que dependía de ello se detuvo; ciérrelo y vuelva a "
        "empezarlo.";
    auto c = OtraConeccionPrueba(NombreBD());
    QString usuario, ip;
    for (const bool conAmbito : {false, true}) {
        SCOPED_TRACE(conAmbito ? "TBloqueoProceso" : "IntentarBloquearProceso");
        std::optional<TBloqueoProceso> ambito;
        if (conAmbito)
            ambito.emplace(*dm, yo, kProceso, kDia, c.get());
        else
            ASSERT_TRUE(dm->IntentarBloquearProceso(yo, kProceso, kDia, usuario, ip, c.get()));
        EXPECT_FALSE(dm->BloqueoPerdido(yo, kProceso, kDia, c.get()));
        CortarSesionPrueba(*c);
        try {
            dm->EjecutarSQL("UPDATE configuracion SET TiempoSeparacionArtista = '00:30:00'", {},
                            c.get());
            ADD_FAILURE() << "sin excepción";
        } catch (const ESesionPerdida& e) {
            EXPECT_EQ(e.Message(), perdida);
        }
        EXPECT_TRUE(dm->BloqueoPerdido(yo, kProceso, kDia, c.get()));
        EXPECT_THROW(dm->AbrirQry("SELECT 1", c.get()), ESesionPerdida);
        // Another computer takes the day meanwhile.
        ASSERT_TRUE(dm->IntentarBloquearProceso(beto, kProceso, kDia, usuario, ip, Coneccion()));
        if (conAmbito)
            ambito.reset();
        else
            dm->DesbloquearProceso(yo, kProceso, kDia, c.get());
        EXPECT_FALSE(dm->BloqueoPerdido(yo, kProceso, kDia, c.get()));
        EXPECT_EQ(FilasSQL("SELECT ID_Usuario, IP FROM ProcesosBloqueados"),
                  QStringList{"902|10.0.0.2"});
        EXPECT_EQ(Valor("SELECT TIME_TO_SEC(TiempoSeparacionArtista) FROM configuracion").toInt(),
                  0);
        // The connection serves again, on a new session, which does not hold the day.
        EXPECT_TRUE(dm->ProcesoBloqueado(yo, kProceso, usuario, kDia, ip, c.get()));
        EXPECT_EQ(usuario, "Beto");
        dm->DesbloquearProceso(beto, kProceso, kDia, Coneccion());
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    }
}

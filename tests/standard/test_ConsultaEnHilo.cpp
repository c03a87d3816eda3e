#include "ConsultaEnHilo.h"
#include "ZelTestDb.h"
#include "tsmExcepciones.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {
class ConsultaEnHiloTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql("CREATE TABLE t (ID INT AUTO_INCREMENT PRIMARY KEY, Nombre VARCHAR(20), Dur TIME, "
            "Alta DATE, Monto DOUBLE) ENGINE=MyISAM");
        Sql("INSERT INTO t (Nombre, Dur, Alta, Monto) VALUES ('uno', '01:02:03', '2026-01-02', "
            "1.5), ('dos', NULL, NULL, NULL)");
    }
    // The worker's statements on the server (`estado` narrows them).
    int LecturasEnServidor(const QString& estado = QStringLiteral("%"))
    {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB "
                                    "= '%1' AND INFO LIKE 'SELECT ID, Nombre%%' AND STATE LIKE "
                                    "'%2'")
                         .arg(NombreBD(), estado))
            .toInt();
    }
    // Polls the server until the condition holds (false when it does not within 20 s).
    static bool Esperar(const std::function<bool()>& condicion)
    {
        for (int i = 0; i < 400; ++i) {
            if (condicion())
                return true;
            QThread::msleep(50);
        }
        return condicion();
    }
    const QString sql = QStringLiteral("SELECT ID, Nombre, Dur, Alta, Monto FROM t ORDER BY ID");
};

TEST_F(ConsultaEnHiloTest, LasFilasLeidasEnHiloSonLasDeLaSentencia)
{
    TConsultaEnHilo q(Coneccion());
    q.SetSQL(sql);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    Sql("INSERT INTO t (Nombre, Monto) VALUES ('tres', 3)");
    int leidas = 0, refrescos = 0;
    QObject::connect(&q, &TConsultaEnHilo::Leida, [&] { ++leidas; });
    QObject::connect(&q, &TDataSet::Refrescado, [&] { ++refrescos; });
    q.LeerEnHilo();
    EXPECT_TRUE(q.Leyendo());
    q.EsperarLectura();
    EXPECT_TRUE(q.LecturaTerminada());
    // Until handed over, the query keeps what it held; the notice comes on its own thread.
    EXPECT_EQ(q.RecordCount(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(leidas, 1);
    q.Entregar();
    EXPECT_FALSE(q.Leyendo());
    EXPECT_EQ(refrescos, 1);
    auto directa = AbrirQry(Coneccion(), sql);
    ASSERT_EQ(q.RecordCount(), 3);
    ASSERT_EQ(q.FieldCount(), directa->FieldCount());
    for (int c = 0; c < q.FieldCount(); ++c) {
        EXPECT_EQ(q.FieldDef(c).Name, directa->FieldDef(c).Name);
        EXPECT_EQ(q.FieldDef(c).DataType, directa->FieldDef(c).DataType);
        EXPECT_EQ(q.FieldDef(c).Tabla, directa->FieldDef(c).Tabla);
        for (int f = 0; f < q.RecordCount(); ++f)
            EXPECT_EQ(q.ValorEnFila(f, c), directa->ValorEnFila(f, c)) << f << " " << c;
    }
    // Open and on its first row, as after Open.
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(q.FieldByName("Nombre").AsString(), "uno");
    // A late notice of a read already handed over is not sent again.
    QCoreApplication::processEvents();
    EXPECT_EQ(leidas, 1);
}

TEST_F(ConsultaEnHiloTest, UnaLecturaFallidaSeInformaYLaConsultaConservaSusFilas)
{
    TConsultaEnHilo q(Coneccion());
    q.SetSQL(sql);
    q.Open();
    q.SetSQL("SELECT NoExiste FROM t");
    q.LeerEnHilo();
    try {
        q.Entregar();
        ADD_FAILURE() << "sin excepción";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("NoExiste")) << e.Message().toStdString();
    }
    EXPECT_FALSE(q.Leyendo());
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 2);
}

// A read held back by the server is stopped at once: its connection is ended and the query keeps
// its rows.
TEST_F(ConsultaEnHiloTest, DetenerTerminaLaConexionDeLaLectura)
{
    TConsultaEnHilo q(Coneccion());
    q.SetSQL(sql);
    q.Open();
    Sql("LOCK TABLES t WRITE");
    q.LeerEnHilo();
    ASSERT_TRUE(Esperar([this] { return LecturasEnServidor("Waiting%") == 1; }));
    q.DetenerLectura();
    EXPECT_FALSE(q.Leyendo());
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_TRUE(Esperar([this] { return LecturasEnServidor() == 0; }));
    // The same when the query goes away while it reads.
    auto otra = std::make_unique<TConsultaEnHilo>(Coneccion());
    otra->SetSQL(sql);
    otra->LeerEnHilo();
    ASSERT_TRUE(Esperar([this] { return LecturasEnServidor("Waiting%") == 1; }));
    otra.reset();
    EXPECT_TRUE(Esperar([this] { return LecturasEnServidor() == 0; }));
    Sql("UNLOCK TABLES");
    QCoreApplication::processEvents();
}
} // namespace

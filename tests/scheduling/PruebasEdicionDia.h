#pragma once

// A scheduled day for the day editor's tests (its flow and its window): hour 10 with two songs, a
// break slot and a song; hour 11 with two songs; each song by its own artist except Nube (Alma,
// as Sol).

#include "EdicionDia.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "ZelDmPrueba.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>
#include <ostream>

// An edit's result as a failed expectation shows it.
inline void PrintTo(const TResultadoEdicion& r, std::ostream* os)
{
    static const char* const kEstados[] = {"Nada", "Hecha", "Ir"};
    *os << kEstados[int(r.estado)] << "(" << r.foco << ")";
}

inline const QDate kDia(2026, 3, 9);
inline const QDateTime kAhora(QDate(2026, 3, 8), QTime(17, 30, 0));

// A scheduled day: hour 10 with two songs, a break slot and a song; hour 11 with two songs; on the
// fixture `Base` (the data module's, or the broadcaster windows' one), opened.
template <class Base> class DiaProgramadoTest : public Base
{
public:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(this->Abrir());
        this->Sql("DELETE FROM configuracion");
        this->Sql("INSERT INTO configuracion (TiempoSeparacionArtista) VALUES ('00:00:00')");
        pop = this->Categoria("Pop");
        const char* artistas[] = {"Alma", "Bruno", "Coro", "Delta", "Eco"};
        for (const char* a : artistas)
            artista[a] = this->Artista(a);
        const struct
        {
            const char* titulo;
            double duracion;
            const char* artista;
        } canciones[] = {{"Sol", 180, "Alma"},  {"Luna", 240, "Bruno"}, {"Mar", 200, "Coro"},
                         {"Rio", 150, "Delta"}, {"Roca", 210, "Eco"},   {"Nube", 190, "Alma"}};
        for (const auto& c : canciones) {
            cancion[c.titulo] = this->Cancion(c.titulo, {pop}, c.duracion);
            this->AsignarArtista(cancion[c.titulo], artista[c.artista]);
        }
        InsertarDia();
    }

    void InsertarDia()
    {
        this->Sql("DELETE FROM programaciones");
        Fila(10, 1, "Sol");
        Fila(10, 2, "Luna");
        this->Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, comando, Clave, "
                  "Titulo, Duracion, ID_Cancion, ID_Regla) VALUES ('2026-03-09', 10, 3, "
                  "'comandos', '@COMERCIALES,120', '@COMERCIALES', '@COMERCIALES', '00:00:00', "
                  "-3, 1)");
        Fila(10, 4, "Mar");
        Fila(11, 1, "Rio");
        Fila(11, 2, "Roca");
        antes = Instantanea();
    }

    void Fila(int hora, int posicion, const char* titulo, const QString& extra = {},
              const QString& valores = {})
    {
        const int id = cancion.value(titulo);
        this->Sql(QStringLiteral("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, "
                                 "Titulo, Duracion, ID_Cancion, ID_Regla, AlAire%1) SELECT "
                                 "'2026-03-09', %2, %3, 'audio', Clave, Titulo, "
                                 "SEC_TO_TIME(Duracion), ID, 1, '00:00:00'%4 FROM audio WHERE ID "
                                 "= %5")
                      .arg(extra)
                      .arg(hora)
                      .arg(posicion)
                      .arg(valores)
                      .arg(id));
    }

    // "hh/posición Clave AlAire" per row in day order (Ligado after "L" when set).
    QStringList Dia()
    {
        QStringList r;
        QSqlQuery q(this->Db());
        q.exec("SELECT hora, posicion, Clave, AlAire, Ligado, PisadorHuerfano FROM programaciones "
               "WHERE fecha = '2026-03-09' ORDER BY hora, posicion");
        while (q.next())
            r << QStringLiteral("%1/%2 %3 %4%5%6")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toInt())
                     .arg(q.value(2).toString(), q.value(3).toString())
                     .arg(q.value(4).toInt() > 0 ? " L" + q.value(4).toString() : QString())
                     .arg(q.value(5).toInt() ? " H" : "");
        return r;
    }

    // Every column of every row of the day, by ID.
    QStringList Instantanea()
    {
        QStringList r;
        QSqlQuery q(this->Db());
        q.exec("SELECT * FROM programaciones WHERE fecha = '2026-03-09' ORDER BY ID");
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i)
                campos << q.value(i).toString();
            r << campos.join('|');
        }
        return r;
    }

    qint64 Id(const QString& clave)
    {
        return this
            ->Valor("SELECT ID FROM programaciones WHERE fecha = '2026-03-09' AND Clave = '" +
                    clave + "' LIMIT 1")
            .toLongLong();
    }

    QStringList antes;
    int pop = 0;
    QHash<QString, int> artista, cancion;
};

// The day for the day editor without its window: a context of its own that records the activity,
// scripted dialogs.
class EdicionDiaTest : public DiaProgramadoTest<ZelDmTest>
{
public:
    TContextoTrabajo Contexto(int usuario = 1, const QString& ip = QStringLiteral("10.0.0.1"))
    {
        TContextoTrabajo c;
        c.identidad = {usuario, QStringLiteral("Ana"), ip};
        c.reloj = [] { return kAhora; };
        c.registrarActividad = [this](const QString& a, const QString&, qint64) { actividad << a; };
        return c;
    }

    std::unique_ptr<TEdicionDia> Abrir_(int usuario = 1)
    {
        auto s = std::make_unique<TEdicionDia>(*dm, dm->dbZEL(), kDia, guion, Contexto(usuario));
        s->Abrir();
        return s;
    }

    TDialogosGuion guion;
    QStringList actividad;
};

inline const QStringList kAbierto = {
    "10/100 Sol 10:00:00", "10/200 Luna 10:03:00", "10/300 @COMERCIALES 10:07:00",
    "10/400 Mar 10:07:00", "11/100 Rio 11:00:00",  "11/200 Roca 11:02:30",
};

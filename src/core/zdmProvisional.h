#pragma once
// Provisional stand-ins for foundation routines that are not in the tree yet. Everything here
// lives in namespace zdmp and is removed as the real units arrive.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

namespace zdmp {

// A MySQL session: host, database and account, connected on demand.
class TZConnection
{
public:
    TZConnection();
    ~TZConnection();
    TZConnection(const TZConnection&) = delete;
    TZConnection& operator=(const TZConnection&) = delete;

    QString HostName = QStringLiteral("localhost");
    QString Database;
    QString User;
    QString Password;
    int Port = 0;
    std::function<void()> AfterConnect;

    void Connect();
    void Disconnect();
    bool Connected() const;
    QSqlDatabase Db() const;

private:
    QString m_nombre;
};

extern TZConnection* ConeccionGlobal;
extern QString SubLlaveRegistro;
QString UsuarioBD();
QString PasswordBD();
int PuertoBD();

QString TextoSQL(const QString& texto);
QString FechaSQL(const QDate& fecha);
QString FechaHoraSQL(const QDateTime& momento);
QString HoraSQL(int segundos);
QString ObtenerLlaveRegistro(bool conVersionMayor);
QString CalcularMD5(const QString& texto);
QString ObtenerIP();
QString NombreCortoDelDia(int dia); // 0 = Monday
int DiaDeLaSemana(const QDate& fecha);
bool ModoDebug();
QString QuitarAcentos(const QString& texto);

// Schema stand-ins: the catalogue table, table maintenance and the structure check.
void CrearBDSiNoExiste(const QString& host, const QString& bd);
void RevisarTablaEstaciones(const QString& host);
int DarMantenimientoADB(const QString& host, const QString& bd);
void RevisarEstructuraBDZel(const QString& host, const QString& bd);
void ReiniciarVersionDB();

} // namespace zdmp

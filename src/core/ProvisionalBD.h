#pragma once
// TEMPORARY private stand-ins for the foundation's schema synchroniser and DB layer, removed when
// those land on main.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDBObjectDefinition : public QStringList
{
public:
    int Tipo = 0;
    QString Nombre;
    QString Delimitador = QStringLiteral("|");
    QString Tabla;

    void Inicializar();
    void SetNombre(const QString& n) { Nombre = n; }
    void SetTipo(int t) { Tipo = t; }
    void IniciarTabla(const QString& nombre, int flags, bool temporal = false);
    void AgregarCamposEstandar(int flags);
    int AgregarCampoIndexado(const QString& linea, int tipoIndice);
    void TerminarTabla();
};

class TZConnection
{
public:
    TZConnection(const QString& host, const QString& bd);
    ~TZConnection();
    QSqlDatabase& Db() { return m_db; }
    QString Database() const { return m_bd; }
    QString HostName() const { return m_host; }

private:
    QString m_nombre, m_host, m_bd;
    QSqlDatabase m_db;
};

QString UsuarioBD();
QString PasswordBD();
bool RevisarElementoDB(const QString& host, const QString& bd, const QString& usuario,
                       const QString& password, TDBObjectDefinition& def, bool borrarCampos,
                       bool forzar);
void BorrarTablasSobrantes(const QString& host, const QString& bd, const QString& usuario,
                           const QString& password);
int ProvisionalContadorSentencias();

#include "TsmStrings.h"
#include <QSqlRecord>
#include <functional>
using TProcAccionUnica = std::function<void(TZConnection&, QString&, QString&)>;
void EjecutarAccionUnica(TZConnection& c, int tipo, int idAccion, bool registro,
                         const QString& tabla, int nivel, const QString& descripcion,
                         QString& resultado, const TProcAccionUnica& accion);
void CrearBDSiNoExiste(const QString& host, const QString& bd, const QString& collation);
void ConvertirCampoFechaDouble(TZConnection& c, const QString& tabla, const QString& campo,
                               const QString& tipo);
void EjecutarSQL(TZConnection& c, const QString& sql);
QList<QSqlRecord> AbrirFilas(TZConnection& c, const QString& sql);
bool ExisteTabla(TZConnection& c, const QString& bd, const QString& tabla);
QString ObtenerLlaveConfVisual(bool conVersion);
int DarMantenimientoADB(const QString& host, const QString& bd, const QString& usuario,
                        const QString& tablas, const QString& password);

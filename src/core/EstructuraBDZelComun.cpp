#include "EstructuraBDZelComun.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "tsmExcepciones.h"

#include <QSqlField>

std::unique_ptr<TZConnection> ConectarA(const QString& host, const QString& bd)
{
    auto c = std::make_unique<TZConnection>();
    c->SetHostName(host);
    c->SetDatabase(bd);
    c->SetUser(UsuarioBD());
    c->SetPassword(PasswordBD());
    c->SetPort(PuertoBD());
    c->Properties() << QStringLiteral("timeout=2");
    c->Connect();
    return c;
}

void ComprobarServidor(const QString& host)
{
    ConectarA(host, QString());
}

bool ExisteTablaEn(TZConnection& c, const QString& bd, const QString& tabla)
{
    return ExisteTabla(&c, bd, tabla);
}

void CrearBDSiNoExisteZel(const QString& host, const QString& bd)
{
    QString errores;
    if (!CrearBDSiNoExiste(host, bd, UsuarioBD(), QStringLiteral("utf8_general_ci"), errores,
                           PasswordBD()))
        throw EDatabaseError(errores);
}

void Ejecutar(TZConnection& c, const QString& sql)
{
    EjecutarSQL(&c, sql);
}

QList<QSqlRecord> AbrirFilas(TZConnection& c, const QString& sql)
{
    auto q = AbrirQry(&c, sql);
    QList<QSqlRecord> filas;
    for (q->First(); !q->Eof(); q->Next()) {
        QSqlRecord r;
        for (int i = 0; i < q->FieldCount(); ++i) {
            QSqlField f(q->FieldDef(i).Name);
            f.setValue(q->Fields(i).AsVariant());
            r.append(f);
        }
        filas << r;
    }
    return filas;
}

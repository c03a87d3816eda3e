// The day editor's import of a commercial log.

#include "EdicionDia.h"
#include "EstructuraBDZelComun.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"

#include <cmath>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString HoraMinutos(int segundos)
{
    return QStringLiteral("%1:%2")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'));
}

bool EsComercial(const TFilaDia& f)
{
    return !f.Clave.isEmpty() && !f.EsPisador && !f.EsVestidura &&
           f.Tabla.compare(QLatin1String("COMERCIALES"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool TEdicionDia::InsertarCorteComercial(int hora, int posicion, const TCorteComercial& corte,
                                         bool etiqueta, int ligado)
{
    if (corte.Spots.isEmpty())
        return false;
    const QString dia = FechaSQL(m_fecha);
    auto q = ::AbrirQry(
        m_coneccion,
        QStringLiteral("SELECT Hora, Posicion FROM Programaciones WHERE Fecha = %1 AND (hora < "
                       "%2 OR (hora = %2 AND posicion < %3)) ORDER BY fecha desc, hora desc, "
                       "posicion desc LIMIT 1")
            .arg(dia)
            .arg(hora)
            .arg(posicion));
    int base = 0;
    if (!q->IsEmpty() && q->FieldByName(QStringLiteral("Hora")).AsInteger() == hora)
        base = q->FieldByName(QStringLiteral("Posicion")).AsInteger();
    q.reset();
    QStringList valores;
    const auto fila = [&](const QString& clave, const QString& titulo, const QString& interpretes,
                          int duracion, const QString& guid) {
        valores << QStringLiteral("(%1, %2, %3, %4, %5, %6, '', %7, %8, 'COMERCIALES', '', 3, -3, "
                                  "%9)")
                       .arg(dia)
                       .arg(hora)
                       .arg(++base)
                       .arg(TextoSQL(clave, kLargoClave), TextoSQL(titulo, kLargoTitulo),
                            TextoSQL(interpretes), TiempoSQL(duracion), TextoSQL(guid, 50))
                       .arg(ligado);
    };
    if (etiqueta) {
        const QString texto = QStringLiteral("CORTE DE LAS ") + HoraMinutos(corte.Hora);
        fila(QLatin1Char(';') + texto, texto, texto, 0, QString());
    }
    for (const TSpot& s : corte.Spots)
        fila(s.EsComando() ? s.Linea : s.Clave, s.Titulo, s.Interprete, s.Duracion, s.GUID);
    Ejecutar(QStringLiteral("INSERT INTO Programaciones (Fecha, Hora, Posicion, Clave, Titulo, "
                            "Interpretes, Autor, Duracion, GUID, tabla, Genero, Ritmo, "
                            "ID_Cancion, Ligado) VALUES ") +
             valores.join(QStringLiteral(", ")));
    return true;
}

bool TEdicionDia::ImportarGuiaComercial(const TOpcionesGuiaComercial& opciones)
{
    if (!ConPermisoComerciales())
        return false;
    // Read everything first: a bad file changes nothing.
    TCortesComerciales cortes = LeerGuiaComercial(opciones.Archivo, opciones.DuracionPromedio);
    if (opciones.Archivo.endsWith(QLatin1String(".ks2"), Qt::CaseInsensitive)) {
        if (!buscarEnKestro)
            buscarEnKestro = BuscadorKestro(m_coneccion);
        CompletarConKestro(cortes, buscarEnKestro, m_contexto);
    }
    const QString dia = FechaSQL(m_fecha);
    if (opciones.BorrarCortes) {
        Ejecutar(QStringLiteral("DELETE FROM Programaciones") + kCRLF +
                 QStringLiteral("WHERE (Fecha = ") + dia +
                 QStringLiteral(") AND (Tabla = \"COMERCIALES\")"));
        Recargar();
    }
    int ligado = ObtenerValorSQL(m_coneccion,
                                 QStringLiteral("SELECT MAX(Ligado) as MaxLigado FROM "
                                                "Programaciones WHERE Fecha = ") +
                                     dia,
                                 {}, 0)
                     .toInt();
    QStringList sobrantes;
    QList<qint64> ranurasConservadas; // slots of breaks without spots
    {
        const TNivelTrabajo nivel(m_contexto, int(cortes.size()) - 1,
                                  QStringLiteral("Programando cortes ..."));
        int inicio = 0, horaAnterior = -1, desplazamiento = 0;
        for (const TCorteComercial& corte : cortes) {
            const int h = corte.Hora / 3600;
            if (opciones.PorReloj) {
                if (h != horaAnterior)
                    desplazamiento = 0;
                horaAnterior = h;
                ++ligado;
                int posicion = 30000, colocada = -1, visitada = -1;
                for (int i = inicio; i < m_filas.size(); ++i) {
                    const TFilaDia& f = m_filas[i];
                    if (EsComercial(f) || f.Ligado > 0)
                        continue;
                    const int alAire = f.AlAire + desplazamiento;
                    if (alAire >= corte.Hora) {
                        if (f.Hora == h) {
                            posicion = f.Posicion;
                            colocada = i;
                        } else if (f.Hora > h) {
                            if (visitada >= 0 && m_filas[visitada].Hora == h)
                                posicion = m_filas[visitada].Posicion + 1;
                            colocada = i;
                        }
                        break;
                    }
                    if (f.Hora == h && std::abs(corte.Hora - alAire) < 120) {
                        posicion = f.Posicion;
                        colocada = i;
                        break;
                    }
                    visitada = i;
                }
                InsertarCorteComercial(h, posicion, corte, opciones.EtiquetaCorte, ligado);
                inicio = colocada >= 0 ? colocada : 0;
                desplazamiento += corte.Total;
            } else {
                QString excluidas;
                if (!ranurasConservadas.isEmpty())
                    excluidas = QStringLiteral(" AND NOT ID IN (") +
                                ListaDeIDs(ranurasConservadas) + QLatin1Char(')');
                auto q = ::AbrirQry(
                    m_coneccion,
                    QStringLiteral("SELECT ID, Hora, Posicion, Ligado FROM Programaciones WHERE "
                                   "Fecha = %1 AND Hora = %2 AND Tabla = 'Comandos' AND "
                                   "LEFT(Clave, 12) = '@COMERCIALES'%3 ORDER BY Posicion LIMIT 1")
                        .arg(dia)
                        .arg(h)
                        .arg(excluidas));
                if (q->IsEmpty()) {
                    sobrantes << QStringLiteral("- ") + HoraMinutos(corte.Hora);
                } else {
                    const qint64 id = q->FieldByName(QStringLiteral("ID")).AsInt64();
                    if (corte.Spots.isEmpty()) {
                        ranurasConservadas << id; // an empty break keeps its slot
                    } else {
                        int ligadoCorte = q->FieldByName(QStringLiteral("Ligado")).AsInteger();
                        if (ligadoCorte == 0)
                            ligadoCorte = ++ligado;
                        const int posicion = q->FieldByName(QStringLiteral("Posicion")).AsInteger();
                        Ejecutar(QStringLiteral("DELETE FROM Programaciones WHERE ID = ") +
                                 QString::number(id));
                        InsertarCorteComercial(h, posicion, corte, opciones.EtiquetaCorte,
                                               ligadoCorte);
                    }
                }
            }
            nivel.Avanzar();
        }
    }
    if (!sobrantes.isEmpty()) {
        m_dialogos.MostrarTexto(QStringLiteral("Cortes sobrantes."),
                                QStringLiteral("Los siguientes cortes no pudieron ser insertados:"),
                                sobrantes.join(kCRLF), false);
    } else {
        QString sql = QStringLiteral("DELETE FROM Programaciones WHERE Fecha = ") + dia +
                      QStringLiteral(" AND Tabla = 'Comandos' AND LEFT(Clave,12) = '@COMERCIALES'");
        for (qint64 id : ranurasConservadas)
            sql += QStringLiteral(" AND ID <> ") + QString::number(id);
        Ejecutar(sql);
    }
    Recargar();
    return true;
}

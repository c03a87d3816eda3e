/*
 * Reads commercial log files into breaks of spots. Lineas decodes the file line by line. Each
 * reader parses its lines and collects the per-line conversion errors in TErroresDeLectura, then
 * raises them all together after the loop, so a file with any bad line returns nothing.
 * TAvanceLectura reports progress and checks for a stop. Totalizar sums each break once its spots
 * are final, and CompletarConKestro later replaces spot data from a lookup and sums again.
 */
#include "GuiaComercial.h"

#include "EdicionDia.h"
#include "EstructuraBDZelComun.h"
#include "tsmCodec1252.h"
#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Reads the two characters at `posicion`. The digit checks reject a sign or a space that
// QString::toInt would accept, and a text that is too short fails the size check. For example
// "07:5x" at position 3 fails on "5x".
int Numero(const QString& texto, int posicion, int maximo)
{
    const QString parte = texto.mid(posicion, 2);
    bool ok = false;
    const int n = parte.toInt(&ok);
    if (parte.size() != 2 || !ok || n < 0 || n > maximo || !parte.at(0).isDigit() ||
        !parte.at(1).isDigit())
        throw EConvertError(QStringLiteral("\"") + texto +
                            QStringLiteral("\" no es una hora válida"));
    return n;
}

// The file's lines, decoded: UTF-8, else Windows-1252 (the single-byte text of the programs that
// write these logs).
QStringList Lineas(const QString& archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No fué posible leer el archivo de la guía ") + archivo);
    QStringList r;
    // Splitting on '\n' and dropping a trailing '\r' handles both CRLF and LF. A final newline
    // leaves an empty last line, which the readers skip.
    for (const QByteArray& crudo : f.readAll().split('\n')) {
        QByteArray linea = crudo;
        if (linea.endsWith('\r'))
            linea.chop(1);
        QString texto = QString::fromUtf8(linea);
        // Decoding is chosen per line, so a file can mix UTF-8 and Windows-1252 lines.
        if (texto.contains(QChar::ReplacementCharacter))
            texto = DecodificarWindows1252(linea);
        // The lines are trimmed, so the fixed columns of a ".LOG" line are counted from its first
        // non-space character.
        r << texto.trimmed();
    }
    return r;
}

// Gathers "Error en linea n: …" and raises them together with the file's name.
class TErroresDeLectura
{
public:
    explicit TErroresDeLectura(QString archivo)
        : m_archivo(std::move(archivo))
    {}
    void Agregar(int linea, const QString& texto)
    {
        m_errores << QStringLiteral("Error en linea %1: ").arg(linea) + texto;
    }
    void Lanzar(const QString& encabezado) const
    {
        // An empty list raises nothing, so callers can call this every time.
        if (!m_errores.isEmpty())
            throw EInOutError(encabezado + kCRLF + QStringLiteral("Archivo: ") + m_archivo + kCRLF +
                              m_errores.join(kCRLF) + kCRLF +
                              QStringLiteral("No se importó ningún corte."));
    }

private:
    QString m_archivo;
    QStringList m_errores;
};

// The progress of a reading by lines: the bar moves and a stop is looked for every few hundred
// lines, so a long file neither freezes the windows nor holds them.
class TAvanceLectura
{
public:
    TAvanceLectura(const TContextoTrabajo* contexto, int lineas)
    {
        // Without a context there is no progress level, and Linea returns before it would touch
        // the empty optional.
        if (contexto)
            m_nivel.emplace(*contexto, lineas, QStringLiteral("Leyendo la guía comercial ..."));
        m_contexto = contexto;
    }
    void Linea(int n)
    {
        if (!m_contexto || n % kCada != 0)
            return;
        m_nivel->Posicion(n);
        if (m_contexto->Cancelado())
            throw EAbort(QStringLiteral("Lectura de la guía comercial cancelada."));
    }

private:
    static constexpr int kCada = 500;
    const TContextoTrabajo* m_contexto = nullptr;
    std::optional<TNivelTrabajo> m_nivel;
};

QString ClaveValida(const QString& clave)
{
    if (clave.isEmpty())
        throw EConvertError(QStringLiteral("el renglón no tiene clave"));
    if (clave.size() > kLargoClave)
        throw EConvertError(QStringLiteral("la clave \"%1\" tiene más de %2 caracteres")
                                .arg(clave)
                                .arg(kLargoClave));
    return clave;
}

void Totalizar(TCortesComerciales& cortes)
{
    for (TCorteComercial& c : cortes) {
        // The total is reset before summing, so calling this again after CompletarConKestro does
        // not add the durations twice.
        c.Total = 0;
        for (const TSpot& s : c.Spots)
            c.Total += s.Duracion;
    }
}

} // namespace

int HoraDeTexto(const QString& texto, bool sinSegundos)
{
    // Hours may go up to 99, so this also reads lengths. For example "01:02:03" gives 3600 + 120 +
    // 3 = 3723.
    int segundos = Numero(texto, 0, 99) * 3600 + Numero(texto, 3, 59) * 60;
    if (!sinSegundos)
        segundos += Numero(texto, 6, 59);
    return segundos;
}

int HoraDelDiaDeTexto(const QString& texto, bool sinSegundos)
{
    const int segundos = HoraDeTexto(texto, sinSegundos);
    // For example "24:00" gives 86400 and is refused.
    if (segundos >= 24 * 3600)
        throw EConvertError(QStringLiteral("\"") + texto +
                            QStringLiteral("\" no es una hora del día (de 00:00 a 23:59)"));
    return segundos;
}

bool EsHoraDeTexto(const QString& texto)
{
    // Only the shape is checked here; HoraDeTexto checks the digits later.
    return texto.size() == 8 && texto.at(2) == QLatin1Char(':') && texto.at(5) == QLatin1Char(':');
}

bool EsGUIDDeTexto(const QString& texto)
{
    return texto.size() == 36 && texto.at(8) == QLatin1Char('-') &&
           texto.at(13) == QLatin1Char('-') && texto.at(18) == QLatin1Char('-') &&
           texto.at(23) == QLatin1Char('-');
}

TCortesComerciales LeerKs2(const QString& archivo, int duracionPromedio,
                           const TContextoTrabajo* contexto)
{
    TCortesComerciales cortes;
    TErroresDeLectura errores(archivo);
    const QStringList lineas = Lineas(archivo);
    TAvanceLectura avance(contexto, int(lineas.size()));
    int horaAnterior = -1;
    for (int n = 0; n < lineas.size(); ++n) {
        avance.Linea(n);
        const QString& linea = lineas[n];
        // Empty lines and "@GUIA" header lines are skipped.
        if (linea.isEmpty() || linea.left(5) == QLatin1String("@GUIA"))
            continue;
        try {
            // ";hh:mm" opens a break. A repeat of the hour just read joins that break, for example
            // ";10:00" twice gives one break, while any other hour, even an earlier one, opens a
            // new one.
            if (linea.startsWith(QLatin1Char(';'))) {
                const int hora = HoraDelDiaDeTexto(linea.mid(1), true);
                if (hora != horaAnterior || cortes.isEmpty())
                    cortes << TCorteComercial{hora, {}, 0};
                horaAnterior = hora;
                continue;
            }
            if (cortes.isEmpty())
                throw EConvertError(QStringLiteral("hay un spot antes del primer corte"));
            const QStringList partes = linea.split(QLatin1Char(','));
            TSpot s;
            s.Linea = linea;
            // The key is the first comma-separated field.
            s.Clave = partes.first().trimmed();
            s.Duracion = duracionPromedio;
            if (s.EsComando()) {
                // A playout command takes the average spot length, as a spot without a time.
                ClaveValida(linea);
                s.Titulo = s.Clave;
                s.Interprete.clear();
            } else {
                ClaveValida(s.Clave);
                // Any later field shaped as hh:mm:ss sets the duration and any field shaped as a
                // GUID sets the GUID. Other fields are ignored, and a later match overwrites an
                // earlier one.
                for (int k = 1; k < partes.size(); ++k) {
                    const QString p = partes[k].trimmed();
                    if (EsHoraDeTexto(p))
                        s.Duracion = HoraDeTexto(p);
                    else if (EsGUIDDeTexto(p))
                        s.GUID = p;
                }
            }
            cortes.last().Spots << s;
        } catch (const EConvertError& e) {
            // Only conversion errors are collected; EAbort and read errors stop the reading at
            // once.
            errores.Agregar(n + 1, e.Message());
        }
    }
    errores.Lanzar(QStringLiteral("El archivo .ks2 contiene errores."));
    Totalizar(cortes);
    return cortes;
}

TCortesComerciales LeerLogComercial(const QString& archivo, const TContextoTrabajo* contexto)
{
    TCortesComerciales cortes;
    TErroresDeLectura errores(archivo);
    const QStringList lineas = Lineas(archivo);
    TAvanceLectura avance(contexto, int(lineas.size()));
    int siguiente = -1;
    for (int n = 0; n < lineas.size(); ++n) {
        avance.Linea(n);
        const QString& linea = lineas[n];
        if (linea.isEmpty())
            continue;
        try {
            // Fixed columns: the start time at 0–7, the key at 9–23, the title at 25–58 and the
            // duration at 60–67.
            const int inicio = HoraDelDiaDeTexto(linea.mid(0, 8));
            TSpot s;
            s.Clave = ClaveValida(linea.mid(9, 15).trimmed());
            s.Linea = linea;
            s.Titulo = linea.mid(25, 34).trimmed();
            s.Duracion = HoraDeTexto(linea.mid(60, 8).trimmed());
            // A spot stays in the current break only when it starts exactly where the previous
            // spot ended. For example, after 10:00:00 lasting 30 s, a spot at 10:00:30 joins that
            // break, while one at 10:00:31 opens a new break.
            if (cortes.isEmpty() || inicio != siguiente)
                cortes << TCorteComercial{inicio, {}, 0};
            cortes.last().Spots << s;
            siguiente = inicio + s.Duracion;
        } catch (const EConvertError& e) {
            errores.Agregar(n + 1, e.Message());
        }
    }
    errores.Lanzar(QStringLiteral("El archivo .LOG contiene errores."));
    Totalizar(cortes);
    return cortes;
}

TCortesComerciales LeerGuiaComercial(const QString& archivo, int duracionPromedio,
                                     const TContextoTrabajo* contexto)
{
    // QFileInfo::suffix takes the text after the last dot, and upper-casing makes the comparison
    // ignore case.
    const QString extension = QFileInfo(archivo).suffix().toUpper();
    if (extension == QLatin1String("KS2"))
        return LeerKs2(archivo, duracionPromedio, contexto);
    if (extension == QLatin1String("LOG"))
        return LeerLogComercial(archivo, contexto);
    return {};
}

int SpotsDeCortes(const TCortesComerciales& cortes)
{
    int n = 0;
    for (const TCorteComercial& c : cortes)
        n += int(c.Spots.size());
    return n;
}

void CompletarConKestro(
    TCortesComerciales& cortes,
    const std::function<std::optional<TAudioKestro>(const QString& clave)>& buscar,
    const TContextoTrabajo& contexto)
{
    // An empty function leaves the spots and their totals as they are.
    if (!buscar)
        return;
    const TNivelTrabajo nivel(contexto, int(cortes.size()),
                              QStringLiteral("Obteniendo datos de Kestro"));
    for (TCorteComercial& c : cortes) {
        // Cancellation is checked once per break, before its spots are looked up.
        if (contexto.Cancelado())
            throw EAbort(QStringLiteral("Consulta de los spots en Kestro cancelada."));
        for (TSpot& s : c.Spots) {
            if (s.EsComando())
                continue;
            const std::optional<TAudioKestro> a = buscar(s.Clave);
            if (!a) {
                // A key that is not found keeps the spot's old duration.
                s.Interprete = s.Titulo = QStringLiteral("Clave no encontrada");
                continue;
            }
            s.Interprete = a->Interprete;
            s.Titulo = a->Titulo;
            // The catalogue's duration is rounded to whole seconds.
            s.Duracion = int(std::lround(a->Duracion));
        }
        nivel.Avanzar();
    }
    Totalizar(cortes);
}

// The lines of a guide file: placeholders, the XML event element and the walk over a day's rows.

#include "ZELGuia.h"

#include "TsmStrings.h"
#include "tsmCodec1252.h"
#include "tsmContextoTrabajo.h"

#include <QRegularExpression>

namespace {

// These are the positions of the guide's placeholders. Each value is both a bit in the conjunto
// masks and an index into ComandosDeGuia(), so the order must match that list.
enum {
    kEvento = 0,
    kHora,
    kFecha,
    kFechaSiguiente,
    kSiglas,
    kGuid,
    kComaGuid,
    kDuracionAcumulada,
    kReiniciarDuracionAcumulada,
    kDuracionAcumuladaPorHora,
    kTitulo,
    kInterprete,
    kDuracionSegundos,
    kDuracionConFormato,
    kXmlEventoKestro,
};

// A time of day as the program's date-time scale holds it (day 0 + seconds).
QDateTime TiempoDeSegundos(qint64 segundos)
{
    // Day zero is 30 December 1899, so 5400 seconds becomes that day at 01:30. A total of 90000
    // seconds lands on the next day at 01:00, which a time-only format prints as 01:00.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(segundos);
}

QString Decimal(double v)
{
    // Gives up to 15 significant digits in the shortest form: 2.5 prints as 2.5, and 1e20 prints
    // in exponent form.
    return QString::number(v, 'g', 15);
}

QString EscaparJSON(QString t)
{
    // The backslash is escaped first; otherwise the backslashes added before quotes and slashes
    // would be doubled again.
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'"', QStringLiteral("\\\""));
    t.replace(u'/', QStringLiteral("\\/"));
    return t;
}

} // namespace

QString NombreComandoGuia(int indice)
{
    // An index out of range falls back to the station-code placeholder instead of reading past the
    // list.
    if (indice < 0 || indice >= kNumeroComandosGuia)
        indice = kSiglas;
    return ComandosDeGuia()[indice];
}

QString PrimeraPalabraDeClave(const QString& clave)
{
    // Keeps the key up to its first space: "ABC 123" gives "ABC", and a key with no space comes
    // back whole.
    const qsizetype blanco = clave.indexOf(u' ');
    return blanco < 0 ? clave : clave.left(blanco);
}

// The key decides the element's kind. A key starting with @ is a command, split at its first comma
// ("@HORA,5" gives COMANDO="@HORA" PARAMETRO="5"). One starting with ; is a label without its
// semicolon. Anything else is a key cut at its first space. Values are added exactly as passed in.
QString ElementoXMLEventoKestro(const TValoresLineaGuia& v, const QString& clave)
{
    QString e = QStringLiteral("    <EVENTO");
    auto atributo = [&e](const char* nombre, const QString& valor) {
        e += u' ' + QString::fromLatin1(nombre) + QStringLiteral("=\"") + valor + u'"';
    };
    bool esClave = false;
    QString comando;
    if (clave.startsWith(u'@')) {
        const qsizetype coma = clave.indexOf(u',');
        comando = coma < 0 ? clave : clave.left(coma);
        atributo("COMANDO", comando);
        // A trailing comma with nothing after it produces no PARAMETRO attribute.
        if (coma >= 0 && coma + 1 < clave.size())
            atributo("PARAMETRO", clave.mid(coma + 1));
    } else if (clave.startsWith(u';')) {
        atributo("ETIQUETA", clave.mid(1));
    } else {
        esClave = true;
        atributo("CLAVE", PrimeraPalabraDeClave(clave));
    }
    // The mixing attributes go only on plain keys, and each one only when it differs from its
    // default: talk-over point and cue above zero, fade on cue turned off, a fade time of zero or
    // more, or a volume under 100.
    if (esClave) {
        if (v.PuntoPisada > 0)
            atributo("PUNTOPISADA", Decimal(v.PuntoPisada));
        if (v.Cue > 0)
            atributo("CUE", Decimal(v.Cue));
        if (!v.FadeOnCue)
            atributo("FADEONCUE", QStringLiteral("false"));
        if (v.FadeTimeMS >= 0)
            atributo("FADETIMEMS", Decimal(v.FadeTimeMS));
        if (v.PisadaVolAudioPrincipal < 100)
            atributo("PISADAVOLAUDIOPRINCIPAL", QString::number(v.PisadaVolAudioPrincipal));
    }
    const QString comandoMayusculas = comando.toUpper();
    // The talk-over flag is kept for plain keys and for the commands @HORA and @TEMPERATURA,
    // compared in upper case. Other commands and labels drop it.
    if (v.EsPisador && (esClave || comandoMayusculas == QLatin1String("@HORA") ||
                        comandoMayusculas == QLatin1String("@TEMPERATURA")))
        atributo("ESPISADOR", QStringLiteral("true"));
    if (v.Ligado > 0)
        atributo("LIGADO", QString::number(v.Ligado));
    if (!v.GUID.isEmpty())
        atributo("GUID", v.GUID);
    return e + QStringLiteral("/>");
}

// Fills one template line for one event, offering each placeholder only when its bit is set in
// conjunto. duracionAcumulada is read for its placeholder and set to zero when the template holds
// the reset placeholder; the caller owns the running total.
QString ExpandirLineaGuia(const TConfiguracionGuia& conf, const QString& plantilla,
                          quint16 conjunto, const QString& siglas, const TValoresLineaGuia& v,
                          qint64& duracionAcumulada, const QDate& fecha)
{
    // A duration that is not an integer counts as 0 in every duration placeholder.
    const QString duracion = EsEntero(v.Duracion) ? v.Duracion : QStringLiteral("0");
    const QString comaGuid = v.GUID.isEmpty() ? QString() : u',' + v.GUID;
    // Only the date-time value is clamped to hours 0..23. The text goes through TiempoDeSegundos
    // with v.Hora as given.
    const QDateTime inicioHora(fecha, QTime(std::clamp(v.Hora, 0, 23), 0));
    const QString textoHora = FormatearFechaHora(conf.FormatoHora, TiempoDeSegundos(v.Hora * 3600));

    QString clave = v.Clave;
    QString titulo = v.Titulo;
    QString interprete = v.Interprete;
    // The key is only ever XML-escaped. Title and performer are JSON-escaped first, and that
    // output is then XML-escaped when both options are on.
    if (conf.JSON) {
        titulo = EscaparJSON(titulo);
        interprete = EscaparJSON(interprete);
    }
    if (conf.EscaparXML) {
        clave = EscaparXML(clave);
        titulo = EscaparXML(titulo);
        interprete = EscaparXML(interprete);
    }

    const QDateTime dia(fecha, QTime(0, 0));
    const QDateTime siguiente(fecha.addDays(1), QTime(0, 0));
    const qint64 segundos = duracion.toLongLong();
    // Counts seconds from midnight to the start of this hour, plus what came earlier in the hour.
    // For example, hour 14 with 300 s already used gives 50700 s, which shows as 14:05.
    const qint64 porHora = qint64(v.Hora) * 3600 + v.DuracionEnHora;

    QList<TVariablePlantilla> variables;
    // The caller's mask (cgEvento, cgHora or cgPrincipioFinal) decides which placeholders each
    // kind of template may use; placeholders not in the mask stay in the text untouched.
    auto agregar = [&](int indice, const QString& valor, const QDateTime& f) {
        if (conjunto & (1u << indice))
            variables.append({NombreComandoGuia(indice), valor, f});
    };
    agregar(kFecha, FormatearFechaHora(conf.FormatoFecha, dia), dia);
    agregar(kFechaSiguiente, FormatearFechaHora(conf.FormatoFecha, siguiente), siguiente);
    agregar(kSiglas, siglas, dia);
    agregar(kTitulo, titulo, dia);
    agregar(kInterprete, interprete, dia);
    agregar(kDuracionSegundos, duracion, dia);
    agregar(kDuracionConFormato, FormatearFechaHora(conf.FormatoHora, TiempoDeSegundos(segundos)),
            TiempoDeSegundos(segundos));
    agregar(kHora, textoHora, inicioHora);
    agregar(kEvento, clave, dia);
    agregar(kGuid, v.GUID, dia);
    agregar(kComaGuid, comaGuid, dia);
    agregar(kDuracionAcumulada,
            FormatearFechaHora(conf.FormatoHora, TiempoDeSegundos(duracionAcumulada)),
            TiempoDeSegundos(duracionAcumulada));
    agregar(kDuracionAcumuladaPorHora,
            FormatearFechaHora(conf.FormatoHora, TiempoDeSegundos(porHora)),
            TiempoDeSegundos(porHora));

    // The XML element is put in as it is (no trimming, no width forms), after the placeholders:
    // a mark stands in its place meanwhile, so no value is ever read as a template.
    const QString marca = QString(QChar(0xE000)) + QStringLiteral("XML") + QChar(0xE001);
    const QString xml = NombreComandoGuia(kXmlEventoKestro);
    // The XML placeholder is swapped out only when its bit is set and the template holds it,
    // matched case-insensitively.
    const bool conXml =
        (conjunto & (1u << kXmlEventoKestro)) && plantilla.contains(xml, Qt::CaseInsensitive);
    QString linea = ExpandirVariables(
        conXml ? QString(plantilla).replace(xml, marca, Qt::CaseInsensitive) : plantilla,
        variables);
    if (conXml)
        linea.replace(marca, ElementoXMLEventoKestro(v, clave));
    const QString reiniciar = NombreComandoGuia(kReiniciarDuracionAcumulada);
    // The reset placeholder is matched case-sensitively and its text is removed from the output.
    // This line has already printed the old total, so the reset only affects the lines that
    // follow.
    if ((conjunto & (1u << kReiniciarDuracionAcumulada)) && plantilla.contains(reiniciar)) {
        duracionAcumulada = 0;
        linea.remove(reiniciar);
    }
    return linea;
}

namespace {

// Collects the output lines of one guide and holds the running duration that ExpandirLineaGuia
// reads and may reset. It keeps a reference to the configuration, so that configuration must
// outlive the writer.
class TEscritorGuia
{
public:
    TEscritorGuia(const TConfiguracionGuia& conf, const QDate& fecha, const QString& siglas)
        : m_conf(conf)
        , m_fecha(fecha)
        , m_siglas(siglas)
    {}

    void Escribir(const QString& linea)
    {
        // An empty expansion adds no line at all. A multi-line expansion is split at CRLF, LF or
        // CR, so each piece becomes its own line; BytesGuia later joins the lines with CRLF.
        if (linea.isEmpty())
            return;
        static const QRegularExpression saltos(QStringLiteral("\r\n|\n|\r"));
        m_lineas += linea.split(saltos);
    }
    void Expandir(const QString& plantilla, quint16 conjunto, const TValoresLineaGuia& v)
    {
        Escribir(ExpandirLineaGuia(m_conf, plantilla, conjunto, m_siglas, v, m_acumulada, m_fecha));
    }
    void Seccion(const QString& plantilla, quint16 conjunto, int hora)
    {
        // An empty section template writes nothing. Otherwise the section is expanded with only
        // the hour set and every other value left at its default.
        if (plantilla.isEmpty())
            return;
        TValoresLineaGuia v;
        v.Hora = hora;
        Expandir(plantilla, conjunto, v);
    }

    QStringList& Lineas() { return m_lineas; }
    // This only adds seconds; the reset happens inside ExpandirLineaGuia.
    void Sumar(qint64 segundos) { m_acumulada += segundos; }

private:
    const TConfiguracionGuia& m_conf;
    QDate m_fecha;
    QString m_siglas;
    QStringList m_lineas;
    qint64 m_acumulada = 0;
};

// Copies only the mixing fields and the hour. Key, texts, duration, GUID and link are set by each
// caller.
TValoresLineaGuia ValoresDePisada(const TRenglonGuia& r)
{
    TValoresLineaGuia v;
    v.PisadaVolAudioPrincipal = r.PisadaVolAudioPrincipal;
    v.FadeTimeMS = r.FadeTimeMS;
    v.FadeOnCue = r.FadeOnCue;
    v.Cue = r.Cue;
    v.EsPisador = r.EsPisador;
    v.PuntoPisada = r.PuntoPisada;
    v.Hora = r.Hora;
    return v;
}

} // namespace

// Walks the day's rows in order. It writes the opening section first. For each keyed row it writes
// the hour sections when the hour changes, then the event line with optional entry and exit lines
// around it. At the end it writes the last hour's closing section and the final section. In KS1
// format, runs of rows sharing a link number are wrapped in <LIGAR>...</LIGAR>.
QStringList LineasGuia(const TConfiguracionGuia& conf, const std::vector<TRenglonGuia>& renglones,
                       const QDate& fecha, const QString& siglas, int maxLigado,
                       bool comandosKestro, const TNivelTrabajo* progreso)
{
    TEscritorGuia g(conf, fecha, siglas);
    const bool ks1 = conf.EsKS1();
    const bool ks1OXm1 = ks1 || conf.EsXM1();
    // Monday becomes 0 and Sunday 6; this value indexes the day in conf.Entrada and conf.Salida.
    const int dia = fecha.dayOfWeek() - 1;
    const QString kLigar = QStringLiteral("<LIGAR>");
    const QString kFinLigar = QStringLiteral("</LIGAR>");

    g.Seccion(conf.CharPrincipioGuia, cgPrincipioFinal, 0);

    int horaAnterior = -1;
    int ligadoAbierto = 0; // link block open in the file ("KS1"), 0 = none
    // Link numbers for generated entry/exit groups are counted up from maxLigado.
    int contadorLigado = maxLigado;
    qint64 duracionEnHora = 0;
    // Set when the next row, a talk-over, has already been written inside this row's exit, so the
    // loop skips it once.
    bool saltarSiguiente = false;

    for (size_t i = 0; i < renglones.size(); ++i) {
        // Progress advances for every row after the first, skipped ones included, and once more
        // after the loop. A day of n rows therefore advances n times.
        if (progreso && i > 0)
            progreso->Avanzar();
        if (saltarSiguiente) {
            saltarSiguiente = false;
            continue;
        }
        const TRenglonGuia& r = renglones[i];
        // A row with no automation template of its own uses the configured key template.
        const QString plantilla = r.Automatizacion.isEmpty() ? conf.CharClave : r.Automatizacion;
        int ligado = r.Ligado;
        QString clave = r.Clave;

        // Rows without a key (left unfilled) write nothing and leave an open block as it is.
        if (!clave.isEmpty()) {
            // A block closes when a keyed row carries a different link number, including 0.
            if (ks1 && ligadoAbierto != 0 && ligadoAbierto != ligado) {
                g.Escribir(kFinLigar);
                ligadoAbierto = 0;
            }
            // On an hour change the in-hour total restarts. The previous hour gets its closing
            // section (there is none before the first keyed row), and the new hour gets its
            // opening one.
            if (r.Hora != horaAnterior) {
                duracionEnHora = 0;
                if (horaAnterior >= 0)
                    g.Seccion(conf.CharDespuesHora, cgHora, horaAnterior);
                g.Seccion(conf.CharAntesHora, cgHora, r.Hora);
            }
            if (ks1 && ligado > 0 && ligadoAbierto != ligado) {
                g.Escribir(kLigar);
                ligadoAbierto = ligado;
            }

            const QString tabla = r.Tabla.toUpper();
            // TEXTOS rows are written only when texts are included, and a row with no template
            // writes nothing. Such rows still mark the hour and add their duration.
            const bool seEscribe =
                (tabla != QLatin1String("TEXTOS") || conf.IncluirTextos) && !plantilla.isEmpty();
            // When commands are enabled, a command key uses the commercials template, and
            // @COMERCIALES is never marked as talk-over.
            if (seEscribe && comandosKestro && clave.startsWith(u'@')) {
                TValoresLineaGuia v;
                v.Clave = clave;
                v.Ligado = ligado;
                v.Hora = r.Hora;
                v.DuracionEnHora = duracionEnHora;
                v.EsPisador =
                    clave.toUpper() == QLatin1String("@COMERCIALES") ? false : r.EsPisador;
                g.Expandir(conf.CharComerciales, cgEvento, v);
            } else if (seEscribe) {
                const bool esAudio = tabla == QLatin1String("AUDIO");
                // For audio rows in KS1 or XM1 format, only the key's first word is kept.
                if (esAudio && ks1OXm1)
                    clave = PrimeraPalabraDeClave(clave);
                // r.Hora % 24 keeps the hour index inside the 24 columns for hours past 23.
                const bool entrada =
                    conf.Entrada[dia][r.Hora % 24] && !conf.FormatoEntradas.isEmpty();
                const bool salida = conf.Salida[dia][r.Hora % 24] && !conf.FormatoSalidas.isEmpty();
                // Entry and exit lines go only around audio rows with EsVestidura false, and only
                // when that weekday and hour is switched on and its format is not empty.
                const bool entradasYSalidas = esAudio && !r.EsVestidura && (entrada || salida);
                bool abreLigado = false;
                QString claveEntrada;
                QString claveSalida;
                if (entradasYSalidas) {
                    // An unlinked row opens its own group when the configuration asks for it. With
                    // maxLigado 7, the first such row raises the counter to 8 and then to 9, so
                    // the group gets link 9.
                    abreLigado = ligado == 0 && conf.LigarEntradasYSalidas;
                    ++contadorLigado;
                    // %CLAVE% is replaced case-insensitively by the key, possibly cut to its first
                    // word. For example, "IN_%clave%" with key "ABC" gives "IN_ABC".
                    claveEntrada =
                        QString(conf.FormatoEntradas)
                            .replace(QStringLiteral("%CLAVE%"), clave, Qt::CaseInsensitive);
                    claveSalida =
                        QString(conf.FormatoSalidas)
                            .replace(QStringLiteral("%CLAVE%"), clave, Qt::CaseInsensitive);
                    if (abreLigado) {
                        if (ks1)
                            g.Escribir(kLigar);
                        ++contadorLigado;
                        ligado = contadorLigado;
                    }
                }

                // Entry, event and exit share the row's mixing values, link and in-hour offset.
                // Only the event line carries the duration, texts and GUID, so entry and exit
                // lines show a duration of 0.
                TValoresLineaGuia base = ValoresDePisada(r);
                base.Ligado = ligado;
                base.DuracionEnHora = duracionEnHora;
                if (entradasYSalidas && entrada) {
                    TValoresLineaGuia v = base;
                    v.Clave = claveEntrada;
                    g.Expandir(plantilla, cgEvento, v);
                }
                TValoresLineaGuia evento = base;
                evento.Clave = clave;
                evento.Duracion = r.Duracion;
                evento.Titulo = r.Titulo;
                evento.Interprete = r.Interprete;
                evento.GUID = r.GUID;
                g.Expandir(plantilla, cgEvento, evento);
                if (entradasYSalidas && salida) {
                    // Only a talk-over with a key goes inside the exit: one left unfilled writes
                    // nothing, as on its own.
                    if (i + 1 < renglones.size() && renglones[i + 1].Hora == r.Hora &&
                        renglones[i + 1].EsPisador && !renglones[i + 1].Clave.isEmpty()) {
                        const TRenglonGuia& p = renglones[i + 1];
                        // The skipped iteration returns before the duration sum, so a folded
                        // talk-over's duration is not added to either total.
                        saltarSiguiente = true;
                        TValoresLineaGuia v = base;
                        v.Clave = p.Clave;
                        v.GUID = p.GUID;
                        v.Interprete = p.Interprete;
                        v.Titulo = p.Titulo;
                        v.Duracion = p.Duracion;
                        v.Ligado = p.Ligado;
                        v.PuntoPisada = p.PuntoPisada;
                        v.EsPisador = true;
                        v.FadeOnCue = false;
                        v.PisadaVolAudioPrincipal = 100;
                        v.FadeTimeMS = -1;
                        v.Cue = -1;
                        g.Expandir(plantilla, cgEvento, v);
                    }
                    TValoresLineaGuia v = base;
                    v.Clave = claveSalida;
                    g.Expandir(plantilla, cgEvento, v);
                }
                // The generated group closes right after its exit line, and the local link number
                // goes back to 0.
                if (abreLigado) {
                    if (ks1)
                        g.Escribir(kFinLigar);
                    ligado = 0;
                }
            }
            // horaAnterior follows keyed rows only, so a keyless row never triggers hour sections.
            horaAnterior = r.Hora;
        }
        // Every row's integer duration counts toward both totals, whether the row is keyed,
        // written or neither; a non-integer duration adds nothing.
        if (EsEntero(r.Duracion)) {
            const qint64 s = r.Duracion.toLongLong();
            g.Sumar(s);
            duracionEnHora += s;
        }
    }

    if (progreso && !renglones.empty())
        progreso->Avanzar();
    // Closes the last hour first, then any open link block, then writes the final section.
    if (horaAnterior >= 0)
        g.Seccion(conf.CharDespuesHora, cgHora, horaAnterior);
    if (ks1 && ligadoAbierto > 0)
        g.Escribir(kFinLigar);
    g.Seccion(conf.CharFinalGuia, cgPrincipioFinal, 0);
    return g.Lineas();
}

// Joins the lines with CRLF and encodes them as Windows-1252. When UTF-8 is chosen, those bytes
// are decoded and re-encoded, so the UTF-8 output is the Windows-1252 round trip of the lines.
QByteArray BytesGuia(const TConfiguracionGuia& conf, const QStringList& lineas)
{
    QString texto;
    for (const QString& l : lineas)
        texto += l + QStringLiteral("\r\n");
    const QByteArray ansi = CodificarWindows1252(texto);
    return conf.CodificarUTF8 ? DecodificarWindows1252(ansi).toUtf8() : ansi;
}

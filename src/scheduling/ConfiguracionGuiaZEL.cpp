/*
 * Supports the guide-export settings editor over the single row of the configuracion table. Free
 * functions read a 16-bit mask of the commands a template field allows, strip commands it does
 * not, locate command and parameter spans, and insert elements at the cursor. Other free functions
 * toggle the day-by-hour switch grid and apply one of two presets. PrepararParaGuardar normalises
 * and length-checks the values and is run on every save and every validation.
 * TConfiguracionAutomatizacion loads the row, or a new row's defaults when the table is empty, and
 * saves only the columns that changed. TFlujoConfiguracionGuia wires both to the dialog: Cargar
 * fills valores, Validar checks a copy, and AntesDeAceptar stores it.
 */
#include "ConfiguracionGuiaZEL.h"

#include "EstructuraBDZel.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZELGuia.h"
#include "tsmDialogos.h"
#include "tsmFechas.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Bit i of the mask marks command i as allowed, so the mask 0b101 allows commands 0 and 2.
bool EnConjunto(quint16 conjunto, int indice)
{
    return (conjunto >> indice) & 1;
}

} // namespace

QStringList ComandosDeConjunto(quint16 conjunto)
{
    QStringList r;
    // Names come out in index order, whatever order the mask's bits were set in.
    for (int i = 0; i < kNumeroComandosGuia; ++i)
        if (EnConjunto(conjunto, i))
            r << NombreComandoGuia(i);
    return r;
}

QString MensajeComandoNoValido(const QString& comando)
{
    return QStringLiteral("El comando ") + comando +
           QStringLiteral(" no es válido en esta sección y será quitado de la") + kCRLF +
           QStringLiteral("misma.");
}

QString QuitarComandosNoValidos(const QString& texto, quint16 conjunto, QStringList& quitados,
                                int* cursor)
{
    QString r = texto;
    // Only the first occurrence of each disallowed command is removed, and each removed name is
    // reported once.
    for (int i = 0; i < kNumeroComandosGuia; ++i) {
        if (EnConjunto(conjunto, i))
            continue;
        const QString comando = NombreComandoGuia(i);
        const int pos = r.indexOf(comando);
        if (pos < 0)
            continue;
        quitados << comando;
        r.remove(pos, comando.size());
        // A cursor past the removed name moves back by its length, but never before where the name
        // started. For example, removing a 3-unit name at position 2 moves a cursor at 6 to 3 and
        // a cursor at 3 to 2.
        if (cursor && *cursor > pos)
            *cursor = std::max(pos, *cursor - int(comando.size()));
    }
    return r;
}

QList<TTramoComando> TramosDeComandos(const QString& texto, quint16 conjunto)
{
    QList<TTramoComando> r;
    for (int i = 0; i < kNumeroComandosGuia; ++i) {
        if (!EnConjunto(conjunto, i))
            continue;
        const QString comando = NombreComandoGuia(i);
        // The name with its closing "%", or the name, a "," and its parameter up to the next "%".
        const QString nombre = comando.left(comando.size() - 1);
        for (int pos = texto.indexOf(nombre); pos >= 0; pos = texto.indexOf(nombre, pos + 1)) {
            const int tras = pos + int(nombre.size());
            // A complete name gives one span. A name followed by "," gives three spans: the name,
            // the parameter (flagged true) and the closing "%". For example, with a command named
            // "%FECHA%", the text "%FECHA,dd%" gives {0,6}, {6,3,true} and {9,1}.
            if (tras < texto.size() && texto[tras] == u'%') {
                r.append({pos, int(comando.size()), false});
            } else if (tras < texto.size() && texto[tras] == u',') {
                const int fin = texto.indexOf(u'%', tras);
                // A parameter with no closing "%" gives no span at all.
                if (fin < 0)
                    continue;
                r.append({pos, int(nombre.size()), false});
                r.append({tras, fin - tras, true});
                r.append({fin, 1, false});
            }
        }
    }
    // Spans from different commands are merged in text order.
    std::sort(r.begin(), r.end(),
              [](const TTramoComando& a, const TTramoComando& b) { return a.Inicio < b.Inicio; });
    return r;
}

void InsertarTexto(QString& texto, int& cursor, const QString& elemento)
{
    // An out-of-range cursor is first pulled into the text.
    cursor = std::clamp(cursor, 0, int(texto.size()));
    QString inserto = elemento;
    // A "," is added before the element unless it is a placeholder or the cursor already follows a
    // comma. For example, "10" inserted at the end of "@PAUSA" gives "@PAUSA,10" and moves the
    // cursor from 6 to 9.
    if (!elemento.startsWith(u'%') && !(cursor > 0 && texto[cursor - 1] == u','))
        inserto.prepend(u',');
    texto.insert(cursor, inserto);
    cursor += int(inserto.size());
}

QString ColumnaDeInterruptor(const QString& prefijo, int dia, int hora)
{
    // The hour is zero-padded to two digits, so hour 7 becomes "07".
    return prefijo + NombreCortoDelDia(dia) +
           QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0'));
}

void AlternarDia(TValoresConfiguracion& v, const QString& prefijo, int dia)
{
    // If all 24 hours of the day are on, they are all turned off; if any is off, all are turned
    // on. Missing keys read as 0.
    bool todos = true;
    for (int h = 0; h < 24; ++h)
        todos = todos && v.value(ColumnaDeInterruptor(prefijo, dia, h)).toInt() == 1;
    for (int h = 0; h < 24; ++h)
        v[ColumnaDeInterruptor(prefijo, dia, h)] = todos ? 0 : 1;
}

void AlternarHora(TValoresConfiguracion& v, const QString& prefijo, int hora)
{
    // The same rule for one hour across the 7 days.
    bool todos = true;
    for (int d = 0; d < 7; ++d)
        todos = todos && v.value(ColumnaDeInterruptor(prefijo, d, hora)).toInt() == 1;
    for (int d = 0; d < 7; ++d)
        v[ColumnaDeInterruptor(prefijo, d, hora)] = todos ? 0 : 1;
}

QStringList NombresDePresets()
{
    return {QStringLiteral("Tezmo Kestro (14 y anteriores)"),
            QStringLiteral("Tezmo Kestro XML (2025 y posteriores)")};
}

void AplicarPreset(TValoresConfiguracion& v, int preset)
{
    v[QStringLiteral("NombreArchivo")] = QStringLiteral("%SIGLAS%_%FECHA%");
    // Preset 0 writes the plain-text templates and returns; any other index writes the XML ones.
    // Only the XML preset sets FormatoFecha, and keys neither preset names keep their values.
    if (preset == 0) {
        v[QStringLiteral("Extension")] = QStringLiteral("ks1");
        v[QStringLiteral("EscaparXML")] = 0;
        v[QStringLiteral("CodificarUTF8")] = 0;
        v[QStringLiteral("FormatoHora")] = QStringLiteral("HH:nn");
        v[QStringLiteral("CharPrincipioGuia")] = QString();
        v[QStringLiteral("CharAntesHora")] = QStringLiteral(";%HORA%");
        v[QStringLiteral("CharClave")] = QStringLiteral("%EVENTO%%COMA_GUID%");
        v[QStringLiteral("CharComerciales")] = QStringLiteral("%EVENTO%");
        v[QStringLiteral("CharDespuesHora")] = QString();
        v[QStringLiteral("CharFinalGuia")] = QStringLiteral("@GUIA,%SIGLAS%_%FECHA_SIGUIENTE%.ks1");
        return;
    }
    v[QStringLiteral("Extension")] = QStringLiteral("xm1");
    v[QStringLiteral("EscaparXML")] = 1;
    v[QStringLiteral("CodificarUTF8")] = 1;
    v[QStringLiteral("FormatoFecha")] = QStringLiteral("yyyy-mm-dd");
    v[QStringLiteral("FormatoHora")] = QStringLiteral("h");
    v[QStringLiteral("CharPrincipioGuia")] =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kCRLF +
        QStringLiteral("<GUIAPRINCIPAL FECHA=\"%FECHA%\">");
    v[QStringLiteral("CharAntesHora")] = QStringLiteral("  <HORA H=\"%HORA%\">");
    v[QStringLiteral("CharClave")] = QStringLiteral("%XML_EVENTO_KESTRO%");
    v[QStringLiteral("CharComerciales")] = QStringLiteral("%XML_EVENTO_KESTRO%");
    v[QStringLiteral("CharDespuesHora")] = QStringLiteral("  </HORA>");
    v[QStringLiteral("CharFinalGuia")] =
        QStringLiteral(
            "  <EVENTO COMANDO=\"@GUIA\" PARAMETRO=\"%SIGLAS%_%FECHA_SIGUIENTE%.xm1\"/>") +
        kCRLF + QStringLiteral("</GUIAPRINCIPAL>");
}

bool PrepararParaGuardar(TValoresConfiguracion& v, QStringList& razones)
{
    // A non-empty path gets a trailing separator. "C:\Guias" gets "\" and "/srv/guias" gets "/",
    // while a path holding both kinds gets "\".
    for (const char* campo : {"RutaGuia", "RutaGuiaRespaldo"}) {
        QString ruta = v.value(QLatin1String(campo)).toString().trimmed();
        // A folder ends with its separator: a backslash, or "/" for a local path written so.
        if (!ruta.isEmpty() && !ruta.endsWith(u'\\') && !ruta.endsWith(u'/'))
            ruta += ruta.contains(u'/') && !ruta.contains(u'\\') ? u'/' : u'\\';
        v[QLatin1String(campo)] = ruta;
    }
    QString extension = v.value(QStringLiteral("Extension")).toString().trimmed();
    // One leading dot is dropped, so ".ks1" is stored as "ks1".
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    v[QStringLiteral("Extension")] = extension;
    // The file name is expanded with its own placeholders only: any other one would stay in the
    // name as written.
    QStringList quitados;
    // Only the reasons are used; the file name is stored as typed, and each disallowed placeholder
    // becomes one reason.
    QuitarComandosNoValidos(v.value(QStringLiteral("NombreArchivo")).toString(), cgNombreArchivo,
                            quitados);
    for (const QString& c : quitados)
        razones << QStringLiteral("El comando ") + c +
                       QStringLiteral(" no es válido en el nombre del archivo.");
    // The guide writes the templates' lines with CR LF; stored so, they read alike everywhere.
    static const QRegularExpression finDeLinea(QStringLiteral("\r\n|\r|\n"));
    for (const QString& campo : TConfiguracionAutomatizacion::Plantillas()) {
        QString t = v.value(campo).toString();
        t.replace(finDeLinea, kCRLF);
        v[campo] = t;
    }
    // Every value is stored whole or not at all: a format or a key cut at its column's length
    // would make every later guide other than the one set.
    for (const QString& campo : TConfiguracionAutomatizacion::ColumnasTexto()) {
        const QString valor = v.value(campo).toString();
        const QString etiqueta = TConfiguracionAutomatizacion::Etiqueta(campo);
        // Templates are limited by their column's byte count and other text columns by their
        // character length.
        const QString razon =
            TConfiguracionAutomatizacion::Plantillas().contains(campo)
                ? RazonTextoNoCabeEnBytes(etiqueta, valor,
                                          BytesDeColumnaZel(QStringLiteral("configuracion"), campo))
                : RazonTextoNoCabe(etiqueta, valor,
                                   LargoDeColumnaZel(QStringLiteral("configuracion"), campo));
        if (!razon.isEmpty())
            razones << razon;
    }
    // Reasons are appended, not cleared, so a list that arrives non-empty also makes this return
    // false. v keeps its normalisation either way.
    return razones.isEmpty();
}

TConfiguracionAutomatizacion::TConfiguracionAutomatizacion(TZConnection* coneccion)
    : m_con(coneccion)
{}

const QStringList& TConfiguracionAutomatizacion::Plantillas()
{
    static const QStringList r{
        QStringLiteral("CharPrincipioGuia"), QStringLiteral("CharAntesHora"),
        QStringLiteral("CharClave"),         QStringLiteral("CharDespuesHora"),
        QStringLiteral("CharFinalGuia"),     QStringLiteral("CharComerciales")};
    return r;
}

QString TConfiguracionAutomatizacion::Etiqueta(const QString& columna)
{
    static const QHash<QString, QString> etiquetas{
        {QStringLiteral("RutaGuia"), QStringLiteral("Ruta donde se graban las guías")},
        {QStringLiteral("RutaGuiaRespaldo"), QStringLiteral("Ruta para las guías de respaldo")},
        {QStringLiteral("NombreArchivo"), QStringLiteral("Nombre del archivo")},
        {QStringLiteral("Extension"), QStringLiteral("Extensión")},
        {QStringLiteral("FormatoFecha"), QStringLiteral("Formato de las fechas")},
        {QStringLiteral("FormatoHora"), QStringLiteral("Formato de las horas")},
        {QStringLiteral("FormatoEntradas"), QStringLiteral("Formato de las presentaciones")},
        {QStringLiteral("FormatoSalidas"), QStringLiteral("Formato de las despedidas")},
        {QStringLiteral("CharPrincipioGuia"), QStringLiteral("Inicio de la guía")},
        {QStringLiteral("CharAntesHora"), QStringLiteral("Antes de la hora")},
        {QStringLiteral("CharClave"), QStringLiteral("En el evento")},
        {QStringLiteral("CharDespuesHora"), QStringLiteral("Final de la hora")},
        {QStringLiteral("CharFinalGuia"), QStringLiteral("Final de la guia")},
        {QStringLiteral("CharComerciales"), QStringLiteral("@COMERCIALES")}};
    // A column without a label is shown by its own name.
    return etiquetas.value(columna, columna);
}

QStringList TConfiguracionAutomatizacion::ColumnasTexto()
{
    // The eight text columns followed by the six templates, which PrepararParaGuardar and Guardar
    // both walk in this order.
    return QStringList{QStringLiteral("RutaGuia"),        QStringLiteral("RutaGuiaRespaldo"),
                       QStringLiteral("NombreArchivo"),   QStringLiteral("Extension"),
                       QStringLiteral("FormatoFecha"),    QStringLiteral("FormatoHora"),
                       QStringLiteral("FormatoEntradas"), QStringLiteral("FormatoSalidas")} +
           Plantillas();
}

QStringList TConfiguracionAutomatizacion::ColumnasBooleanas()
{
    // The six flags, then one switch per prefix, day and hour: 2 × 7 × 24 = 336 more.
    QStringList r{QStringLiteral("JSON"),
                  QStringLiteral("IncluirTextos"),
                  QStringLiteral("RevisarGuiasEnCabina"),
                  QStringLiteral("EscaparXML"),
                  QStringLiteral("LigarEntradasYSalidas"),
                  QStringLiteral("CodificarUTF8")};
    for (const char* prefijo : {"Entrada", "Salida"})
        for (int d = 0; d < 7; ++d)
            for (int h = 0; h < 24; ++h)
                r << ColumnaDeInterruptor(QLatin1String(prefijo), d, h);
    return r;
}

TValoresConfiguracion TConfiguracionAutomatizacion::Cargar()
{
    auto q = AbrirQry(m_con, QStringLiteral("SELECT * FROM configuracion ORDER BY ID LIMIT 1"));
    // The lowest ID is the row every reader takes; -1 marks an empty table until Guardar adds the
    // row.
    m_id = q->Eof() ? -1 : q->FieldByName(QStringLiteral("ID")).AsInteger();
    // An empty table gets its row only when it is stored: meanwhile the values are those a new
    // row takes, read from a row of a scratch copy of the table.
    const QString nueva = QStringLiteral("tmp_ConfiguracionNueva");
    // Runs on every exit, including exceptions, and drops the scratch table only when one was
    // made.
    const auto soltar = qScopeGuard([&] {
        if (m_id < 0)
            try {
                EjecutarSQL(m_con, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + nueva);
            } catch (...) {
                // A temporary table goes with the connection anyway.
            }
    });
    if (m_id < 0) {
        // The first query is released before the scratch table is created and read.
        q.reset();
        EjecutarSQL(m_con, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + nueva);
        EjecutarSQL(m_con, QStringLiteral("CREATE TEMPORARY TABLE ") + nueva +
                               QStringLiteral(" LIKE configuracion"));
        // An empty row takes every column default, so the values read back are those a new real
        // row would get.
        EjecutarSQL(m_con,
                    QStringLiteral("INSERT INTO ") + nueva + QStringLiteral(" () VALUES ()"));
        q = AbrirQry(m_con, QStringLiteral("SELECT * FROM ") + nueva);
    }
    m_cargados = Valores(*q);
    return m_cargados;
}

TValoresConfiguracion TConfiguracionAutomatizacion::Valores(TTSMZQuery& q)
{
    TValoresConfiguracion v;
    for (const QString& c : ColumnasTexto()) {
        const QVariant x = q.FieldByName(c).AsVariant();
        // A NULL text column is read as an empty string.
        v[c] = x.isNull() ? QString() : x.toString();
    }
    for (const QString& c : ColumnasBooleanas())
        v[c] = q.FieldByName(c).AsInteger() == 1 ? 1 : 0;
    return v;
}

bool TConfiguracionAutomatizacion::Guardar(TValoresConfiguracion v, QStringList& razones)
{
    // A refused save returns before the database is touched; v is a copy, so the caller's values
    // stay as given.
    if (!PrepararParaGuardar(v, razones))
        return false;
    // What was read, as it would be stored: a value the editors give back in another form (a
    // template's lines with bare line ends) is no change of the user's.
    TValoresConfiguracion leidos = m_cargados;
    QStringList ignoradas;
    // The read values get the same preparation, and their reasons are ignored.
    PrepararParaGuardar(leidos, ignoradas);
    if (m_id < 0) {
        // The table was empty when read: the row is added now, unless another computer stored
        // one meanwhile (that one is the row every reader takes).
        m_id = ObtenerValorSQL(m_con,
                               QStringLiteral("SELECT ID FROM configuracion ORDER BY ID LIMIT 1"),
                               {}, -1)
                   .toInt();
        if (m_id < 0)
            m_id =
                int(EjecutarSQL(m_con, QStringLiteral("INSERT INTO configuracion () VALUES ()")));
    }
    // A column is written when the user changed it since it was read (in its prepared form), or
    // when it is stored in another form than its prepared one and nobody changed it meanwhile.
    // What another computer stored since it was read stays.
    auto q = AbrirQry(m_con, QStringLiteral("SELECT * FROM configuracion WHERE ID = ") +
                                 QString::number(m_id));
    // If the row is gone, it is treated as unchanged since it was read.
    const TValoresConfiguracion ahora = q->IsEmpty() ? m_cargados : Valores(*q);
    const auto escribir = [&](const QString& c, auto igual) {
        // For example, a template read as "A\nB" is prepared to "A\r\nB". If the user left it
        // alone, the first test is false; it is still written while the database holds "A\nB", but
        // not if another computer stored "C".
        return !igual(v.value(c), leidos.value(c)) || (!igual(v.value(c), m_cargados.value(c)) &&
                                                       igual(ahora.value(c), m_cargados.value(c)));
    };
    const auto texto = [](const QVariant& a, const QVariant& b) {
        return a.toString() == b.toString();
    };
    const auto marca = [](const QVariant& a, const QVariant& b) {
        // Flags compare as on or off, so a stored 2 equals 0.
        return (a.toInt() == 1) == (b.toInt() == 1);
    };
    QStringList asignaciones;
    for (const QString& c : ColumnasTexto())
        if (escribir(c, texto))
            asignaciones << QStringLiteral("`%1` = ").arg(c) + TextoSQL(v.value(c).toString());
    for (const QString& c : ColumnasBooleanas())
        if (escribir(c, marca))
            asignaciones << QStringLiteral("`%1` = %2").arg(c).arg(v.value(c).toInt() == 1 ? 1 : 0);
    // With nothing changed, no UPDATE is sent.
    if (!asignaciones.isEmpty())
        EjecutarSQL(m_con, QStringLiteral("UPDATE configuracion SET ") +
                               asignaciones.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE ID = ") + QString::number(m_id));
    // The prepared values become the baseline, so the next save compares against what this one
    // meant to store.
    m_cargados = v;
    return true;
}

TFlujoConfiguracionGuia::TFlujoConfiguracionGuia(TDialogos& dialogos, TZConnection* coneccion)
    : TFlujoOKCancel(dialogos)
    , m_config(coneccion)
{}

void TFlujoConfiguracionGuia::Cargar()
{
    valores = m_config.Cargar();
}

bool TFlujoConfiguracionGuia::QuitarComandosNoValidos(QString& texto, quint16 conjunto, int& cursor)
{
    QStringList quitados;
    // The global function is named explicitly because this member shares its name; the cursor is
    // adjusted through it.
    const QString limpio = ::QuitarComandosNoValidos(texto, conjunto, quitados, &cursor);
    if (quitados.isEmpty())
        return false;
    for (const QString& c : quitados)
        DialogosDados().Mensaje(MensajeComandoNoValido(c), TTipoMensaje::Error, mbOK);
    texto = limpio;
    return true;
}

QString TFlujoConfiguracionGuia::ElegirCarpeta(const QString& actual)
{
    return ElegirCarpetaParaGuardar(DialogosDados(), QStringLiteral("Seleccionar carpeta"), actual);
}

bool TFlujoConfiguracionGuia::Validar(QStringList& errores)
{
    // Works on a copy, so valores keeps the user's text until it is saved.
    TValoresConfiguracion copia = valores;
    QStringList razones;
    if (PrepararParaGuardar(copia, razones))
        return true;
    // Shown as written: the placeholders keep their capitals.
    for (const QString& r : razones)
        errores << QStringLiteral("\\*- ") + r;
    return false;
}

void TFlujoConfiguracionGuia::AntesDeAceptar(bool& permitir)
{
    QStringList razones;
    // A refused save keeps the dialog open; the reasons are not shown from here.
    permitir = m_config.Guardar(valores, razones);
}

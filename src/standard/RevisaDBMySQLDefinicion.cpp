// Building definitions and reading their lines: no database work here.
#include "RevisaDBMySQL.h"

#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmExcepciones.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QRegularExpression>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Only the line is trimmed and upper-cased, so `prefijo` must already be in upper case: "
// engine=MyISAM;" matches "ENGINE=", but a lower-case prefix never matches anything.
bool EmpiezaCon(const QString& linea, const QString& prefijo)
{
    return linea.trimmed().toUpper().startsWith(prefijo);
}

// Whether the text holds the line, compared trimmed and in upper case.
bool ContieneLinea(const QStringList& lineas, const QString& linea)
{
    // Only the ends are trimmed, so inner spacing must match exactly: "PRIMARY KEY  (ID)," with
    // two blanks is not the same line as "PRIMARY KEY (ID),".
    const QString buscada = linea.trimmed().toUpper();
    for (const QString& l : lineas)
        if (l.trimmed().toUpper() == buscada)
            return true;
    return false;
}

bool EsComilla(QChar c)
{
    // Quote characters for names and values: backtick, single quote, double quote and the acute
    // accent U+00B4.
    return c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('"') ||
           c == QChar(0x00B4);
}

// Removes blanks outside quotes ("DECIMAL(10, 2)" -> "DECIMAL(10,2)").
QString QuitarBlancosFueraDeComillas(const QString& s)
{
    QString r;
    // A null `comilla` means the scan is outside quotes. Only ' and " open a quote here, so blanks
    // inside backtick names are removed too.
    QChar comilla;
    for (QChar c : s) {
        if (!comilla.isNull()) {
            r += c;
            if (c == comilla)
                comilla = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            comilla = c;
            r += c;
        } else if (!c.isSpace()) {
            r += c;
        }
    }
    return r;
}

} // namespace

// ---- TDBObjectDefinition ----

void TDBObjectDefinition::Inicializar()
{
    // `Delimitador` is reset along with everything else, so a definition reused after a routine
    // does not keep that routine's delimiter.
    clear();
    Tipo = todbTabla;
    Nombre.clear();
    Tabla.clear();
    Delimitador = QStringLiteral("|");
}

int TDBObjectDefinition::Add(const QString& linea)
{
    append(linea);
    // The index is taken after the append, so it is the position of the new line. The first line
    // of an empty definition gets 0.
    return size() - 1;
}

QString TDBObjectDefinition::Texto() const
{
    return join(kCRLF);
}

void TDBObjectDefinition::IniciarTabla(const QString& nombre, int banderas, bool temporal)
{
    // Any earlier lines, `Tabla` and `Delimitador` are discarded first, so a definition object can
    // be reused for the next table.
    Inicializar();
    Tipo = todbTabla;
    Nombre = nombre;
    // Example: IniciarTabla("T", 31) gives the line "CREATE TABLE T (" followed by the five
    // standard column lines.
    Add(QStringLiteral("CREATE ") + (temporal ? TemporalSalvoDepuracion() : QString()) +
        QStringLiteral("TABLE ") + nombre + QStringLiteral(" ("));
    AgregarCamposEstandar(banderas);
}

void TDBObjectDefinition::AgregarCamposEstandar(int banderas)
{
    static const struct
    {
        int bit;
        const char* linea;
    } estandar[] = {
        {1, "ID int(11) NOT NULL auto_increment,"},
        {2, "PRIMARY KEY  (ID),"},
        {4, "TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,"},
        {8, "Borrado TINYINT(1) UNSIGNED DEFAULT 0,"},
        {16, "Extra BLOB NULL,"},
    };
    // Each bit is tested on its own, in table order. For example, 31 adds all five lines and 3
    // adds only ID and its primary key. ContieneLinea keeps a second call from adding a line
    // twice.
    for (const auto& e : estandar) {
        const QString linea = QString::fromLatin1(e.linea);
        if ((banderas & e.bit) && !ContieneLinea(*this, linea))
            Add(linea);
    }
}

int TDBObjectDefinition::AgregarCampoConIndice(const QString& campo, const QString& texto,
                                               int tipoIndice)
{
    QString t = texto.trimmed();
    // Every line stored here ends in a comma, matching the lines TerminarTabla expects before it
    // trims the last one.
    if (!t.endsWith(QLatin1Char(',')))
        t += QLatin1Char(',');
    const int r = Add(campo + QLatin1Char(' ') + t);
    // Backticks are stripped for the index name, so "`Fecha`" gives "IDXFecha(Fecha)" rather than
    // a quoted name inside the index name.
    QString nombre = campo;
    if (nombre.size() >= 2 && nombre.startsWith(QLatin1Char('`')) &&
        nombre.endsWith(QLatin1Char('`')))
        nombre = nombre.mid(1, nombre.size() - 2);
    QString tipo;
    // Any kind other than 1 to 3, 0 included, gives a plain INDEX.
    switch (tipoIndice) {
    case 1:
        tipo = QStringLiteral("UNIQUE ");
        break;
    case 2:
        tipo = QStringLiteral("FULLTEXT ");
        break;
    case 3:
        tipo = QStringLiteral("SPATIAL ");
        break;
    default:
        break;
    }
    // Example: ("Fecha", "datetime default NULL", 1) adds "Fecha datetime default NULL," and then
    // "UNIQUE INDEX IDXFecha(Fecha),".
    Add(tipo + QStringLiteral("INDEX IDX") + nombre + QLatin1Char('(') + nombre +
        QStringLiteral("),"));
    // The index of the column line is returned, not the index of the index line that follows it.
    return r;
}

int TDBObjectDefinition::AgregarCampoIndexado(const QString& linea, int tipoIndice)
{
    const QString t = linea.trimmed();
    // The split is at the first space only; a tab does not count. When there is no space, nothing
    // is added and -1 is returned.
    const int blanco = t.indexOf(QLatin1Char(' '));
    if (blanco < 0)
        return -1;
    return AgregarCampoConIndice(t.left(blanco), t.mid(blanco + 1), tipoIndice);
}

void TDBObjectDefinition::TerminarTabla()
{
    const QString todo = Texto();
    int cierre = -1;
    // A closing line is looked for only when the parentheses balance over the whole text. After
    // IniciarTabla, the "(" of the CREATE line is unmatched, so `cierre` stays -1 until a ")" is
    // present. When they balance, the last line holding ')' is taken as the closing one.
    if (todo.count(QLatin1Char('(')) == todo.count(QLatin1Char(')'))) {
        for (int i = size() - 1; i >= 0; --i)
            if (at(i).contains(QLatin1Char(')'))) {
                cierre = i;
                break;
            }
    }
    auto esCreate = [](const QString& l) { return EmpiezaCon(l, QStringLiteral("CREATE")); };
    auto esCollate = [](const QString& l) { return EmpiezaCon(l, QStringLiteral("COLLATE=")); };
    auto esEngine = [](const QString& l) { return EmpiezaCon(l, QStringLiteral("ENGINE=")); };

    for (int i = 0; i < size(); ++i) {
        const QString& l = at(i);
        // Every line except the closing one, the CREATE line and the COLLATE=/ENGINE= lines ends
        // up comma-terminated, so column lines written with or without a comma come out alike.
        if (i == cierre || esCreate(l) || esCollate(l) || esEngine(l))
            continue;
        if (!l.trimmed().endsWith(QLatin1Char(',')))
            (*this)[i] = l.trimmed() + QLatin1Char(',');
    }

    // SQL rejects a comma before the ")" that closes the column list, so the line just before it
    // loses its comma. Out-of-range indices are ignored, which covers a definition with no lines
    // before the insertion point.
    auto quitarComa = [this](int i) {
        if (i < 0 || i >= size())
            return;
        QString l = at(i).trimmed();
        if (l.endsWith(QLatin1Char(','))) {
            l.chop(1);
            (*this)[i] = l;
        }
    };

    int primeraFinal = -1; // first COLLATE= or ENGINE= line
    for (int i = 0; i < size(); ++i)
        if (esCollate(at(i)) || esEngine(at(i))) {
            primeraFinal = i;
            break;
        }
    // Without a closing line, ")" goes just before the first COLLATE= or ENGINE= line so those
    // stay after the column list. When neither line exists, ")" is appended at the end.
    if (cierre < 0) {
        if (primeraFinal >= 0) {
            quitarComa(primeraFinal - 1);
            insert(primeraFinal, QStringLiteral(")"));
        } else {
            quitarComa(size() - 1);
            Add(QStringLiteral(")"));
        }
    } else if (at(cierre).trimmed() == QLatin1String(")")) {
        quitarComa(cierre - 1);
    }

    // COLLATE and ENGINE are added only when absent, so a definition that gives its own keeps
    // them. The ENGINE line carries the statement's final semicolon.
    bool hayCollate = false, hayEngine = false;
    for (const QString& l : *this) {
        hayCollate = hayCollate || esCollate(l);
        hayEngine = hayEngine || esEngine(l);
    }
    if (!hayCollate)
        Add(QStringLiteral("COLLATE='utf8_general_ci'"));
    if (!hayEngine)
        Add(QStringLiteral("ENGINE=MyISAM;"));
}

void DefinirTablaManejoArchivosKestro(TDBObjectDefinition& d)
{
    // 31 requests all five standard columns.
    d.IniciarTabla(QStringLiteral("ManejoArchivosKestro"), 31);
    // Fecha gets a plain index (kind 0). The Add lines after it have no comma because
    // TerminarTabla supplies the commas.
    d.AgregarCampoIndexado(QStringLiteral("Fecha datetime default NULL"));
    d.Add(QStringLiteral("Programa varchar(30) default NULL"));
    d.Add(QStringLiteral("Usuario varchar(100) default NULL"));
    d.Add(QStringLiteral("Tipo varchar(25) default NULL"));
    d.Add(QStringLiteral("Clave varchar(30) default NULL"));
    d.Add(QStringLiteral("Archivo varchar(255) default NULL"));
    d.Add(QStringLiteral("IP varchar(200) default NULL"));
    d.Add(QStringLiteral("MAC varchar(200) default NULL"));
    d.TerminarTabla();
}

// ---- Parsing routines ----

int RevisaDBMySQL::BuscarCampo(const QString& nombre, const TFieldDefArray& campos)
{
    // Live field names are stored in upper case, so the searched name is upper-cased to match. The
    // first match wins, and -1 means absent.
    const QString buscado = nombre.trimmed().toUpper();
    for (size_t i = 0; i < campos.size(); ++i)
        if (campos[i].Field == buscado)
            return int(i);
    return -1;
}

QString ObtenerPalabra(const QString& linea, int n)
{
    const QStringList palabras =
        linea.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (palabras.isEmpty())
        return {};
    // `n` is clamped: 0 or less gives the first word, and a number past the end gives the last.
    // Example: in "`Nombre`, x" word 1 is "`Nombre`,". The front backtick, then the comma, then
    // the remaining backtick are removed, leaving "Nombre".
    QString p = palabras.at(qBound(0, n - 1, int(palabras.size()) - 1));
    if (!p.isEmpty() && (EsComilla(p.front()) || p.front() == QLatin1Char(',')))
        p.remove(0, 1);
    if (!p.isEmpty() && (EsComilla(p.back()) || p.back() == QLatin1Char(',')))
        p.chop(1);
    // "Nombre(" written against the parenthesis, or a quoted name followed by a comma
    if (p.endsWith(QLatin1Char('`')))
        p.chop(1);
    return p;
}

QString NormalizarDefinicion(const QString& linea)
{
    // The first "COMMENT", found in any case, starts the part that keeps its case. Example:
    // "nombre varchar(30) comment 'Nombre'" becomes "NOMBRE VARCHAR(30) comment 'Nombre'".
    const int p = linea.toUpper().indexOf(QLatin1String("COMMENT"));
    if (p < 0)
        return linea.toUpper();
    return linea.left(p).toUpper() + linea.mid(p);
}

namespace {
QString AccionFK(const QString& resto)
{
    // Prefix match against upper-case text. Anything else, such as SET DEFAULT, gives an empty
    // action.
    static const char* acciones[] = {"RESTRICT", "CASCADE", "SET NULL", "NO ACTION"};
    const QString t = resto.trimmed();
    for (const char* a : acciones)
        if (t.startsWith(QLatin1String(a)))
            return QString::fromLatin1(a);
    return {};
}

QString EntreParentesis(const QString& s, int desde = 0)
{
    // Returns the text between the first '(' at or after `desde` and the next ')', trimmed. With
    // no ')' it returns the rest of the string; with no '(' it returns empty.
    const int a = s.indexOf(QLatin1Char('('), desde);
    if (a < 0)
        return {};
    const int b = s.indexOf(QLatin1Char(')'), a + 1);
    return b < 0 ? s.mid(a + 1).trimmed() : s.mid(a + 1, b - a - 1).trimmed();
}
} // namespace

TForeignKey LeerForeignKey(const QString& lineaOriginal)
{
    TForeignKey fk;
    QString linea = lineaOriginal;
    // Backticks are removed first so names compare bare. Example: "CONSTRAINT `fk1` FOREIGN KEY
    // (`A`) REFERENCES `T` (`ID`) ON DELETE CASCADE" gives fk1, A, T, ID, CASCADE and an empty
    // OnUpdate.
    linea.remove(QLatin1Char('`'));
    // 10 is the length of "CONSTRAINT". The constraint name is the next word and keeps its case.
    const int c = linea.toUpper().indexOf(QLatin1String("CONSTRAINT"));
    if (c >= 0)
        fk.Nombre = ObtenerPalabra(linea.mid(c + 10), 1);
    const int f = linea.toUpper().indexOf(QLatin1String("FOREIGN KEY"));
    // A line without FOREIGN KEY returns only the name, with every other field left empty.
    if (f < 0)
        return fk;
    // 11 is the length of "FOREIGN KEY". Everything after it is upper-cased, so columns, table and
    // actions come out in upper case.
    const QString resto = linea.mid(f + 11).toUpper();
    fk.Columnas = EntreParentesis(resto);
    const int r = resto.indexOf(QLatin1String("REFERENCES"));
    if (r >= 0) {
        QString ref = resto.mid(r + 10).trimmed();
        int fin = 0;
        // The table name ends at '(' or a blank, so "REFERENCES T(ID)" and "REFERENCES T (ID)"
        // both give T.
        while (fin < ref.size() && ref[fin] != QLatin1Char('(') && !ref[fin].isSpace())
            ++fin;
        fk.TablaReferida = ref.left(fin);
        fk.ColumnasReferidas = EntreParentesis(ref, fin);
    }
    // 9 is the length of both "ON DELETE" and "ON UPDATE". A missing clause leaves the action
    // empty.
    const int d = resto.indexOf(QLatin1String("ON DELETE"));
    if (d >= 0)
        fk.OnDelete = AccionFK(resto.mid(d + 9));
    const int u = resto.indexOf(QLatin1String("ON UPDATE"));
    if (u >= 0)
        fk.OnUpdate = AccionFK(resto.mid(u + 9));
    return fk;
}

bool ForeignKeysIguales(const TForeignKey& a, const TForeignKey& b)
{
    // Nombre is not compared, so two keys with different constraint names but the same columns,
    // target and actions count as equal. "A, B" equals "a,b".
    auto n = [](const QString& s) { return QuitarBlancosFueraDeComillas(s).toUpper(); };
    return n(a.Columnas) == n(b.Columnas) && n(a.TablaReferida) == n(b.TablaReferida) &&
           n(a.ColumnasReferidas) == n(b.ColumnasReferidas) && n(a.OnDelete) == n(b.OnDelete) &&
           n(a.OnUpdate) == n(b.OnUpdate);
}

void RevisarUnion(const TDBObjectDefinition& definicion)
{
    const QString texto = definicion.Texto();
    // Occurrences are searched in the upper-case copy so any case is found, and each one is
    // confirmed through ObtenerSiguientePalabra on the original text.
    const QString mayus = texto.toUpper();
    // The first "union" that the lower-case word scanner reads as a word of its own.
    int inicio = -1;
    for (int p = mayus.indexOf(QLatin1String("UNION")); p >= 0;
         p = mayus.indexOf(QLatin1String("UNION"), p + 1)) {
        if (ObtenerSiguientePalabra(texto, qMax(1, p)).toUpper() == QLatin1String("UNION")) {
            inicio = p;
            break;
        }
    }
    if (inicio < 0)
        return;
    // From the first confirmed occurrence on, each later "UNION" in the upper-case text has the
    // word read after it checked. Anything but DISTINCT or ALL raises, and the message carries the
    // definition's first line.
    for (int p = inicio; p >= 0; p = mayus.indexOf(QLatin1String("UNION"), p + 1)) {
        const QString palabra = ObtenerSiguientePalabra(texto, p + 1).toUpper();
        if (palabra != QLatin1String("DISTINCT") && palabra != QLatin1String("ALL"))
            throw Exception(QStringLiteral("UNION sin validar en definición SQL: ") +
                            definicion.value(0));
    }
}

QString NormalizarTipo(const QString& tipoOriginal, const QStringList& modificadores)
{
    // Blanks are removed first, so "decimal(10, 2)" and "DECIMAL(10,2)" normalise alike. `base` is
    // the text before '(' and `args` keeps the parentheses.
    QString tipo = QuitarBlancosFueraDeComillas(tipoOriginal).toUpper();
    const int p = tipo.indexOf(QLatin1Char('('));
    QString base = p < 0 ? tipo : tipo.left(p);
    QString args = p < 0 ? QString() : tipo.mid(p);
    bool sinSigno = false, ceros = false;
    for (const QString& m : modificadores) {
        const QString u = m.toUpper();
        sinSigno = sinSigno || u == QLatin1String("UNSIGNED");
        ceros = ceros || u == QLatin1String("ZEROFILL");
    }
    // ZEROFILL implies UNSIGNED, so it also selects the narrower unsigned width below.
    sinSigno = sinSigno || ceros;

    // Synonyms are mapped before the widths are filled in, so INTEGER gets INT's width and BOOLEAN
    // always becomes TINYINT(1).
    if (base == QLatin1String("INTEGER"))
        base = QStringLiteral("INT");
    if (base == QLatin1String("BOOL") || base == QLatin1String("BOOLEAN")) {
        base = QStringLiteral("TINYINT");
        args = QStringLiteral("(1)");
    }
    if (base == QLatin1String("NUMERIC") || base == QLatin1String("DEC") ||
        base == QLatin1String("FIXED"))
        base = QStringLiteral("DECIMAL");
    if (base == QLatin1String("REAL"))
        base = QStringLiteral("DOUBLE");

    static const struct
    {
        const char* base;
        int ancho, anchoSinSigno;
    } enteros[] = {{"TINYINT", 4, 3},
                   {"SMALLINT", 6, 5},
                   {"MEDIUMINT", 9, 8},
                   {"INT", 11, 10},
                   {"BIGINT", 20, 20}};
    // Widths are supplied only when the type gave none. A width that is written is kept as it is.
    if (args.isEmpty()) {
        for (const auto& e : enteros)
            if (base == QLatin1String(e.base))
                args = QStringLiteral("(%1)").arg(sinSigno ? e.anchoSinSigno : e.ancho);
        if (base == QLatin1String("DECIMAL"))
            args = QStringLiteral("(10,0)");
        if (base == QLatin1String("CHAR") || base == QLatin1String("BINARY") ||
            base == QLatin1String("BIT"))
            args = QStringLiteral("(1)");
        if (base == QLatin1String("YEAR"))
            args = QStringLiteral("(4)");
    } else if (base == QLatin1String("DECIMAL") && !args.contains(QLatin1Char(','))) {
        args.insert(args.size() - 1, QStringLiteral(",0"));
    }
    // Example: ("tinyint", {"zerofill"}) gives "TINYINT(3) UNSIGNED ZEROFILL", and "int" with
    // UNSIGNED gives "INT(10) UNSIGNED".
    QString r = base + args;
    if (sinSigno)
        r += QStringLiteral(" UNSIGNED");
    if (ceros)
        r += QStringLiteral(" ZEROFILL");
    return r;
}

QString DefaultDeDefinicion(const QString& w, bool* tiene)
{
    // The search is case-sensitive, so the line must already be normalised. Text from COMMENT on
    // is ignored, so a DEFAULT inside a comment does not count.
    const int com = w.indexOf(QLatin1String("COMMENT"));
    const QString antes = com < 0 ? w : w.left(com);
    if (tiene)
        *tiene = false;
    int p = -1;
    for (int i = antes.indexOf(QLatin1String("DEFAULT")); i >= 0;
         i = antes.indexOf(QLatin1String("DEFAULT"), i + 1)) {
        // DEFAULT must start a word and be followed by the end, a blank or a quote, so words that
        // merely contain it are skipped. 7 is its length.
        const bool inicioPalabra = i == 0 || antes[i - 1].isSpace();
        const QChar sig = i + 7 < antes.size() ? antes[i + 7] : QChar();
        if (inicioPalabra && (sig.isNull() || sig.isSpace() || sig == QLatin1Char('\'') ||
                              sig == QLatin1Char('"'))) {
            p = i + 7;
            break;
        }
    }
    if (p < 0)
        return {};
    if (tiene)
        *tiene = true;
    QString resto = antes.mid(p);
    while (!resto.isEmpty() && resto.front().isSpace())
        resto.remove(0, 1);
    QString valor;
    // A quoted value runs to the same quote character, and an unclosed quote takes the rest. An
    // unquoted value stops at the first blank.
    if (!resto.isEmpty() &&
        (resto.front() == QLatin1Char('\'') || resto.front() == QLatin1Char('"'))) {
        const int fin = resto.indexOf(resto.front(), 1);
        valor = fin < 0 ? resto : resto.left(fin + 1);
    } else {
        const int fin = resto.indexOf(QRegularExpression(QStringLiteral("\\s")));
        valor = fin < 0 ? resto : resto.left(fin);
    }
    // Example: "F DATETIME DEFAULT '0000-00-00' NOT NULL" gives "0000-00-00". "DEFAULT ''" gives
    // "" with `tiene` true, while a line without DEFAULT gives "" with `tiene` false.
    valor = valor.trimmed().toUpper();
    if (valor.size() >= 2 &&
        (valor.front() == QLatin1Char('\'') || valor.front() == QLatin1Char('"')) &&
        (valor.back() == QLatin1Char('\'') || valor.back() == QLatin1Char('"')))
        valor = valor.mid(1, valor.size() - 2);
    return valor;
}

bool DefaultsIguales(const QString& definidoOriginal, const QString& vivoOriginal,
                     const QString& tipoVivo)
{
    auto normal = [](QString s) {
        s = s.trimmed().toUpper();
        // All the spellings of the current time collapse to one, so a NOW() definition equals a
        // live CURRENT_TIMESTAMP.
        static const QStringList ahora = {QStringLiteral("CURRENT_TIMESTAMP"),
                                          QStringLiteral("CURRENT_TIMESTAMP()"),
                                          QStringLiteral("NOW()"),
                                          QStringLiteral("LOCALTIME"),
                                          QStringLiteral("LOCALTIME()"),
                                          QStringLiteral("LOCALTIMESTAMP"),
                                          QStringLiteral("LOCALTIMESTAMP()")};
        if (ahora.contains(s))
            return QStringLiteral("CURRENT_TIMESTAMP");
        return s;
    };
    QString definido = normal(definidoOriginal);
    const QString vivo = normal(vivoOriginal);
    const QString tipo = tipoVivo.trimmed().toUpper();
    // A defined 0 on a temporal column is compared as the zero date or time the server reports.
    // TIMESTAMP is excluded from the TIME branch because it also starts with "TIME".
    if (definido == QLatin1String("0")) {
        if (tipo.startsWith(QLatin1String("TIME")) && !tipo.startsWith(QLatin1String("TIMESTAMP")))
            definido = QStringLiteral("00:00:00");
        else if (tipo == QLatin1String("DATE"))
            definido = QStringLiteral("0000-00-00");
        else if (tipo.startsWith(QLatin1String("DATETIME")) ||
                 tipo.startsWith(QLatin1String("TIMESTAMP")))
            definido = QStringLiteral("0000-00-00 00:00:00");
    }
    if (definido == vivo)
        return true;
    bool ok1 = false, ok2 = false;
    const double a = definido.toDouble(&ok1);
    const double b = vivo.toDouble(&ok2);
    // Both values must parse as numbers, so "1" equals "1.00". Adding 1 keeps the comparison
    // usable when a value is 0: "0" and "0.000" compare as 1.0 and 1.0.
    return ok1 && ok2 && qFuzzyCompare(a + 1.0, b + 1.0);
}

QStringList SepararScript(const QString& script, const QString& delimitadorDado)
{
    // An empty delimiter falls back to ";".
    const QString delimitador = delimitadorDado.isEmpty() ? QStringLiteral(";") : delimitadorDado;
    // DELIMITER lines are client commands: the server never sees them.
    QStringList lineas = script.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    lineas.erase(std::remove_if(lineas.begin(), lineas.end(),
                                [](const QString& l) {
                                    return l.trimmed().toUpper().startsWith(
                                        QLatin1String("DELIMITER "));
                                }),
                 lineas.end());
    // Rejoining with '\n' turns CR LF and bare CR into '\n', the only line end the scanner below
    // looks for.
    const QString texto = lineas.join(QLatin1Char('\n'));

    QStringList sentencias;
    QString actual;
    QChar comilla;
    bool comentarioLinea = false, comentarioBloque = false;
    // The scan runs in four states: line comment, block comment, quoted text and plain text. Only
    // plain text can hold a delimiter, and comments and quotes stay in the statement text.
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        const QChar sig = i + 1 < texto.size() ? texto[i + 1] : QChar();
        if (comentarioLinea) {
            actual += c;
            if (c == QLatin1Char('\n'))
                comentarioLinea = false;
            continue;
        }
        if (comentarioBloque) {
            actual += c;
            if (c == QLatin1Char('*') && sig == QLatin1Char('/')) {
                actual += sig;
                ++i;
                comentarioBloque = false;
            }
            continue;
        }
        if (!comilla.isNull()) {
            actual += c;
            // A backslash escapes the next character inside ' and " but not inside backticks. A
            // doubled quote closes and reopens the quote, which keeps the state right.
            if (c == QLatin1Char('\\') && comilla != QLatin1Char('`') && !sig.isNull()) {
                actual += sig;
                ++i;
            } else if (c == comilla) {
                comilla = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            comilla = c;
            actual += c;
            continue;
        }
        // "--" starts a line comment whether or not a blank follows, and so does '#'.
        if ((c == QLatin1Char('-') && sig == QLatin1Char('-')) || c == QLatin1Char('#')) {
            comentarioLinea = true;
            actual += c;
            continue;
        }
        if (c == QLatin1Char('/') && sig == QLatin1Char('*')) {
            comentarioBloque = true;
            actual += c;
            continue;
        }
        // Example with delimiter "|": in "SELECT a||b FROM t|" neither inner '|' is followed by
        // the line end, so only the final one ends the statement.
        if (texto.mid(i, delimitador.size()) == delimitador) {
            // A delimiter ends a statement only at the end of its line ("a||b" is an operator).
            int j = i + delimitador.size();
            while (j < texto.size() && texto[j] != QLatin1Char('\n') && texto[j].isSpace())
                ++j;
            if (j >= texto.size() || texto[j] == QLatin1Char('\n')) {
                if (!actual.trimmed().isEmpty())
                    sentencias << actual.trimmed();
                actual.clear();
                // Setting `i` to `j - 1` makes the loop's increment land on the newline or past
                // the end, so blanks after the delimiter are dropped.
                i = j - 1;
                continue;
            }
        }
        actual += c;
    }
    // Text after the last delimiter is still a statement. Pieces that are only blanks are never
    // kept.
    if (!actual.trimmed().isEmpty())
        sentencias << actual.trimmed();
    return sentencias;
}

int LargoDeTipoTexto(const QString& tipo)
{
    // Matches char(n) or varchar(n) at the start, in any case, with blanks allowed around the
    // number. Example: "varchar(30) default ''" gives 30.
    static const QRegularExpression forma(QStringLiteral("^\\s*(var)?char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forma.match(tipo);
    if (m.hasMatch())
        return m.captured(2).toInt();
    // Otherwise the first blank-separated word decides. A bare "char", "mediumtext" and every
    // non-text type give 0 here.
    const QString base = tipo.trimmed().section(u' ', 0, 0).toLower();
    if (base == QLatin1String("tinytext"))
        return 255;
    if (base == QLatin1String("text"))
        return 65535;
    return 0;
}

int BytesDeTipoTexto(const QString& tipo)
{
    // The sizes are 2^8-1, 2^16-1 and 2^24-1 bytes. Other types, "longtext" and "longblob"
    // included, give 0.
    const QString base = tipo.trimmed().section(u' ', 0, 0).toLower();
    if (base == QLatin1String("tinytext") || base == QLatin1String("tinyblob"))
        return 255;
    if (base == QLatin1String("text") || base == QLatin1String("blob"))
        return 65535;
    if (base == QLatin1String("mediumtext") || base == QLatin1String("mediumblob"))
        return 16777215;
    return 0;
}

TRangoNumerico RangoDeTipoNumerico(const QString& tipo)
{
    const QString t = tipo.trimmed().toLower();
    static const QRegularExpression forma(
        QStringLiteral("^([a-z]+)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?(.*)$"));
    const QRegularExpressionMatch m = forma.match(t);
    TRangoNumerico r;
    if (!m.hasMatch())
        return r;
    const QString base = m.captured(1);
    const QStringList resto =
        m.captured(4).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The modifiers right after the type (a comment further on may hold any word).
    bool sinSigno = false;
    // Scanning stops at the first word other than unsigned, zerofill or signed, so "int default 1
    // comment 'unsigned'" stays signed.
    for (const QString& w : resto) {
        if (w == QLatin1String("unsigned") || w == QLatin1String("zerofill"))
            sinSigno = true;
        else if (w != QLatin1String("signed"))
            break;
    }
    static const struct
    {
        const char* base;
        int bits;
    } enteros[] = {{"tinyint", 8},    {"bool", 8}, {"boolean", 8},  {"smallint", 16},
                   {"mediumint", 24}, {"int", 32}, {"integer", 32}, {"bigint", 64}};
    for (const auto& e : enteros)
        if (base == QLatin1String(e.base)) {
            // `mitad` is 2^(bits-1). For int that gives -2147483648 to 2147483647, and for tinyint
            // unsigned it gives 0 to 255.
            const double mitad = std::ldexp(1.0, e.bits - 1);
            r.Valido = true;
            r.Minimo = sinSigno ? 0 : -mitad;
            r.Maximo = sinSigno ? 2 * mitad - 1 : mitad - 1;
            return r;
        }
    if (base == QLatin1String("decimal") || base == QLatin1String("dec") ||
        base == QLatin1String("numeric") || base == QLatin1String("fixed")) {
        // Missing precision defaults to 10 and missing scale to 0. decimal(5,2): 10^3 - 10^-2 =
        // 999.99.
        const int digitos = m.captured(2).isEmpty() ? 10 : m.captured(2).toInt();
        const int escala = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        r.Valido = true;
        r.Decimales = escala;
        r.Maximo = std::pow(10.0, digitos - escala) - std::pow(10.0, -escala);
        r.Minimo = sinSigno ? 0 : -r.Maximo;
        return r;
    }
    if (base == QLatin1String("float") || base == QLatin1String("double") ||
        base == QLatin1String("real")) {
        // A float with precision up to 24, or with none (empty parses as 0), uses single-precision
        // limits. A larger float precision, double and real use double limits.
        const double limite = base == QLatin1String("float") && m.captured(2).toInt() <= 24
                                  ? double(std::numeric_limits<float>::max())
                                  : std::numeric_limits<double>::max();
        r.Valido = true;
        r.Decimales = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
        r.Maximo = limite;
        r.Minimo = sinSigno ? 0 : -limite;
        return r;
    }
    if (base == QLatin1String("time")) {
        r.Valido = true;
        // 838:59:59 is 838*3600 + 59*60 + 59 = 3020399 seconds.
        r.Maximo = 838 * 3600 + 59 * 60 + 59;
        r.Minimo = -r.Maximo;
        return r;
    }
    if (base == QLatin1String("year")) {
        r.Valido = true;
        // The years a YEAR column stores, not counting the zero year.
        r.Minimo = 1901;
        r.Maximo = 2155;
        return r;
    }
    return r;
}

QString DefinicionDeColumna(const TDBObjectDefinition& definicion, const QString& columna)
{
    for (const QString& linea : definicion) {
        const QString t = linea.trimmed();
        // The name ends at the first whitespace. One-word lines such as ")" have no blank and are
        // skipped. Example: "`Fecha` datetime default NULL," asked as "fecha" gives "datetime
        // default NULL".
        const int blanco = t.indexOf(QRegularExpression(QStringLiteral("\\s")));
        if (blanco <= 0)
            continue;
        QString nombre = t.left(blanco);
        if (nombre.size() >= 2 && EsComilla(nombre.front()) && EsComilla(nombre.back()))
            nombre = nombre.mid(1, nombre.size() - 2);
        if (nombre.compare(columna, Qt::CaseInsensitive) == 0) {
            QString resto = t.mid(blanco + 1).trimmed();
            if (resto.endsWith(QLatin1Char(',')))
                resto.chop(1);
            return resto;
        }
    }
    return {};
}

QString TablaDefinida(const TDBObjectDefinition& definicion)
{
    // A set Nombre wins. An empty definition returns Nombre as well, even when it is empty.
    if (!definicion.Nombre.isEmpty() || definicion.isEmpty())
        return definicion.Nombre;
    // Example: "CREATE TABLE IF NOT EXISTS `Ventas` (" gives "Ventas". A first line that does not
    // match gives an empty name.
    static const QRegularExpression create(
        QStringLiteral(
            "^\\s*CREATE\\s+(?:TEMPORARY\\s+)?TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?([^`\\s(]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return create.match(definicion.first()).captured(1);
}

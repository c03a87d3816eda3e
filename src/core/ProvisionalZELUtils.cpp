// TEMPORARY private stand-ins for shared routines, removed when they land on main.
#include "EstructuraBDZelComun.h"

#include <QSqlRecord>

#include <QStringList>

namespace zelprov {

namespace {
const QStringList& Generos()
{
    // The index is the stored gender number: 0 is "Ninguno" and 3 is "Ambos".
    static const QStringList l{QStringLiteral("Ninguno"), QStringLiteral("Masculino"),
                               QStringLiteral("Femenino"), QStringLiteral("Ambos")};
    return l;
}
} // namespace

// Each name is single-quoted and the names are joined with commas, giving
// 'Ninguno','Masculino','Femenino','Ambos'.
QString ListaDeGeneros()
{
    QStringList l;
    for (const QString& g : Generos())
        l << QLatin1Char('\'') + g + QLatin1Char('\'');
    return l.join(QLatin1Char(','));
}

QString TextoDeGenero(int genero)
{
    // Numbers outside 0..3, including negatives, give an empty text.
    return genero >= 0 && genero < Generos().size() ? Generos()[genero] : QString();
}

QString TextoDeAutoBarajar(int modo)
{
    static const QStringList l{QStringLiteral("Desactivado"), QStringLiteral("Cada día"),
                               QStringLiteral("Cada vuelta"), QStringLiteral("Inteligente")};
    // The same rule applies here: 0..3 map to the four modes, and anything else gives empty.
    return modo >= 0 && modo < l.size() ? l[modo] : QString();
}



namespace {
// Takes the first column of the first row. A query with no rows gives an empty text, so the
// lookups below give empty when the ID is unknown.
QString ValorDe(TZConnection& c, const QString& sql)
{
    const auto f = AbrirFilas(c, sql);
    return f.isEmpty() ? QString() : f.first().value(0).toString();
}

QString TextoDeValorDeCampo(TZConnection& c, const QString& campo, const QString& valor)
{
    // Any field starting with "ROL" in any case (Rol1, ROL12) holds an artist ID. The value is
    // quoted with TextoSQL before it goes into the query.
    if (campo.left(3).compare(QStringLiteral("ROL"), Qt::CaseInsensitive) == 0)
        return ValorDe(c, QStringLiteral("SELECT Nombre FROM Artistas WHERE ID = ") + TextoSQL(valor));
    if (campo.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
        return ValorDe(c, QStringLiteral("SELECT CONCAT(F_INTERPRETES_DE_AUDIO(ID),\" - \",Titulo) as Cancion FROM Audio WHERE ID = ") + TextoSQL(valor));
    if (campo.compare(QStringLiteral("ID_CODIGOSONORO"), Qt::CaseInsensitive) == 0)
        return ValorDe(c, QStringLiteral("SELECT Nombre FROM codigossonoros WHERE ID = ") + TextoSQL(valor));
    // Fields without a lookup are shown as their stored value.
    return valor;
}

QString Titulo(TZConnection& c, const QString& campo)
{
    // A role field matches the role whose ID follows "Rol" (Rol3 matches role ID 3). When no role
    // matches, it falls through to the fixed names and finally to the lowered field name, for
    // example "rol9".
    if (campo.left(3).compare(QStringLiteral("ROL"), Qt::CaseInsensitive) == 0) {
        for (const QSqlRecord& r : AbrirFilas(c, QStringLiteral("SELECT ID, Nombre FROM RolesArtistas ORDER BY ID")))
            if (campo.compare(QStringLiteral("Rol") + r.value(0).toString(), Qt::CaseInsensitive) == 0)
                return r.value(1).toString().toLower();
    }
    static const QList<QPair<QString, QString>> kCampos{
        {QStringLiteral("Titulo"), QStringLiteral("Título")}, {QStringLiteral("ID"), QStringLiteral("Canción")},
        {QStringLiteral("Genero"), QStringLiteral("Género")}, {QStringLiteral("Year"), QStringLiteral("Año")},
        {QStringLiteral("ID_CodigoSonoro"), QStringLiteral("Código sonoro")},
        {QStringLiteral("Fecha_Entrada"), QStringLiteral("Entrada")}};
    for (const auto& [f, t] : kCampos)
        if (campo.compare(f, Qt::CaseInsensitive) == 0)
            return t.toLower();
    return campo.toLower();
}
} // namespace

void DescripcionDeRegla(TZConnection& c, int tipo, const QString& campo1, const QString& valor1,
                        const QString& campo2, const QString& valor2, const QString&,
                        const QString& tiempo, QString& texto)
{
    // The plural is built from the first field's title alone. It adds "s" after an unaccented
    // final vowel and "es" otherwise, so "año" gives "años".
    const QString t1 = Titulo(c, campo1), t2 = Titulo(c, campo2);
    QString plural;
    if (!t1.isEmpty())
        plural = QStringLiteral("aeiou").contains(t1.back()) ? t1 + QStringLiteral("s") : t1 + QStringLiteral("es");
    // Kinds other than 1–5 leave `texto` as it came in.
    switch (tipo) {
    case 1: texto = QStringLiteral("Separación de título: ") + tiempo; break;
    case 2: texto = QStringLiteral("Separación de artista: ") + tiempo; break;
    case 3:
        texto = QStringLiteral("No programar ") + t1 + QStringLiteral(" \"") + TextoDeValorDeCampo(c, campo1, valor1)
                + QStringLiteral("\" después de ") + t2 + QStringLiteral(" \"") + TextoDeValorDeCampo(c, campo2, valor2)
                + QStringLiteral("\"");
        break;
    case 4:
        texto = QStringLiteral("No programar ") + t1 + QStringLiteral(" \"") + TextoDeValorDeCampo(c, campo1, valor1)
                + QStringLiteral("\"");
        break;
    case 5:
        // `valor1` is the hour margin on each side plus the hour itself. A margin of "2" gives
        // "+/- 2 horas (5 horas)".
        texto = QStringLiteral("No programar los mismos ") + plural + QStringLiteral(" que ayer a la misma hora +/- ")
                + valor1 + QStringLiteral(" horas (") + QString::number(2 * valor1.toInt() + 1) + QStringLiteral(" horas)");
        break;
    default: break;
    }
}

// The average duration is read once as time text and written both to the category and to every
// formula event of that category. A category with no songs averages 0, which becomes "00:00:00".
void ActualizarDuracionPromedioCategoria(TZConnection& c, int id)
{
    const QString d = ValorDe(c, QStringLiteral("SELECT SEC_TO_TIME(IFNULL(AVG(a.duracion),0)) AS DuracionPromedio FROM audio a INNER JOIN audiocategorias ac ON ac.ID_Audio = a.ID WHERE ac.ID_Categoria = %1").arg(id));
    Ejecutar(c, QStringLiteral("UPDATE Categorias SET DuracionPromedio = %1 WHERE ID = %2").arg(TextoSQL(d)).arg(id));
    Ejecutar(c, QStringLiteral("UPDATE Eventos_Formula SET Duracion = %1 WHERE ID_Categoria = %2").arg(TextoSQL(d)).arg(id));
}


} // namespace zelprov

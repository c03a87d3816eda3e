/*
 * Backs the formula list and formula editor windows with no widgets of their own. TFlujoFormulas
 * puts a question or a name prompt in front of duplicating and deleting a formula on the shared
 * connection. TFlujoFormula holds the formula being edited in a TEdicionFormula and builds the SQL
 * for each selector list, which Leer turns into rows. It also builds a modifier from a selector's
 * focused row. Abrir must run before editing so a stored formula is loaded, and on accept the
 * formula is saved before the break length is written back to `m_dm`.
 */
#include "FormulasZEL.h"

#include "EdicionFormula.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QScopedValueRollback>

TFlujoFormulas::TFlujoFormulas(TDialogos& dialogos, TZConnection* coneccion)
    : m_con(coneccion)
    , m_dialogos(dialogos)
{}

QString TFlujoFormulas::SQLLista()
{
    // The EXISTS is cast to 0 or 1 for asignadaAHora, and the LEFT JOIN keeps formulas that have
    // no rule set, whose Regla comes back NULL.
    return QStringLiteral(
        "SELECT f.ID, id_regla, QryGlobal, EventoGlobal, f.Nombre, r.Descripcion as Regla, "
        "CAST(EXISTS(SELECT id FROM asignacion WHERE id_formula = f.id) AS UNSIGNED) AS "
        "asignadaAHora FROM formulas f LEFT JOIN reglas r ON f.id_regla = r.id ORDER BY nombre");
}

int TFlujoFormulas::Duplicar(int id)
{
    QString nombre;
    // A cancelled prompt or a blank name, spaces included, returns -1 before DuplicarFormula runs.
    if (!m_dialogos.PedirTexto(QStringLiteral("Duplicación de formula"),
                               QStringLiteral("Nombre de la nueva formula: "), nombre) ||
        nombre.trimmed().isEmpty())
        return -1;
    try {
        // Only Exception is caught and shown as information; any other exception reaches the
        // caller.
        return DuplicarFormula(m_con, id, nombre);
    } catch (const Exception& e) {
        m_dialogos.Mensaje(e.Message(), TTipoMensaje::Informacion, mbOK);
    }
    return -1;
}

bool TFlujoFormulas::Borrar(int id)
{
    // The number of uses picks the dialog kind, while PreguntaBorrarFormula supplies the question
    // text itself.
    const TTipoMensaje tipo =
        UsosDeFormula(m_con, id) > 0 ? TTipoMensaje::Advertencia : TTipoMensaje::Confirmacion;
    if (m_dialogos.Mensaje(PreguntaBorrarFormula(m_con, id), tipo, mbYesNo) != mrYes)
        return false;
    // A failure here is not caught and reaches the caller after the user has already said Yes.
    BorrarFormula(m_con, id);
    return true;
}

// Without `dm` the break length starts at 120 and is never stored. The editor's TEdicionFormula
// works on the same connection as the flow.
TFlujoFormula::TFlujoFormula(TDialogos& dialogos, TZConnection* coneccion, TdmZEL* dm,
                             TVentanasParametro ventanas)
    : TFlujoOKCancel(dialogos)
    , duracionCorte(dm ? dm->DuracionComerciales : 120)
    , m_con(coneccion)
    , m_dm(dm)
    , m_ventanas(std::move(ventanas))
    , m_edicion(std::make_unique<TEdicionFormula>(coneccion))
{}

TFlujoFormula::~TFlujoFormula() = default;

QString TFlujoFormula::Titulo(TModoFormula modo)
{
    return modo == TModoFormula::Editar ? QStringLiteral("Editando formula...")
                                        : QStringLiteral("Añadiendo formula...");
}

// In Nueva mode `id` is ignored and the TEdicionFormula built by the constructor stays as it is.
void TFlujoFormula::Abrir(TModoFormula modo, int id)
{
    if (modo == TModoFormula::Editar)
        m_edicion->Cargar(id);
}

QString TFlujoFormula::SQLReglas()
{
    return QStringLiteral("SELECT ID, Descripcion FROM Reglas ORDER BY Descripcion");
}

TListaSelectorFormula TFlujoFormula::Categorias()
{
    return {QStringLiteral(
                "SELECT c.id, c.descripcion, c.prioridad, F_COLOR_DE_CATEGORIA(c.id) AS Color, "
                "TIME_FORMAT(SEC_TO_TIME(IFNULL(TIME_TO_SEC(c.DuracionPromedio),0)),'%i:%s') AS "
                "Prom, IFNULL(a.Cantidad,0) AS Cant FROM Categorias c LEFT JOIN (SELECT "
                "ID_Categoria, COUNT(*) AS Cantidad FROM audiocategorias GROUP BY ID_Categoria) a "
                "ON a.ID_Categoria = c.id ORDER BY c.Prioridad, c.Descripcion"),
            {QStringLiteral("descripcion"), QStringLiteral("Prom"), QStringLiteral("Cant")}};
}

TListaSelectorFormula TFlujoFormula::Disqueras()
{
    return {QStringLiteral("SELECT ID, Nombre FROM Disqueras ORDER BY Nombre"),
            {QStringLiteral("Nombre")}};
}

TListaSelectorFormula TFlujoFormula::Idiomas()
{
    // Languages have no key, so every row's ID is 0 and a row is known only by its Idioma text,
    // which Modificador checks for IDIOMA.
    return {QStringLiteral("SELECT 0 AS ID, Idioma, COUNT(*) AS Canciones FROM Audio WHERE "
                           "IFNULL(Idioma,'') <> '' GROUP BY Idioma ORDER BY Idioma"),
            {QStringLiteral("Idioma"), QStringLiteral("Canciones")}};
}

TListaSelectorFormula TFlujoFormula::Textos()
{
    return {QStringLiteral("SELECT ID, texto, duracion FROM textos ORDER BY texto"),
            {QStringLiteral("texto"), QStringLiteral("duracion")}};
}

TListaSelectorFormula TFlujoFormula::CodigosSonoros()
{
    return {QStringLiteral("SELECT ID, Nombre FROM codigossonoros ORDER BY Nombre"),
            {QStringLiteral("Nombre")}};
}

TListaSelectorFormula TFlujoFormula::Artistas(int rol)
{
    // Each artist once, looked up by the artist index (a DISTINCT over the song links sorts every
    // link of the role).
    return {QStringLiteral("SELECT i.ID, i.Nombre FROM Artistas i WHERE EXISTS (SELECT 1 FROM "
                           "AudioArtistas ai WHERE ai.ID_Artista = i.ID AND ai.ID_RolArtista = %1) "
                           "ORDER BY i.Nombre")
                .arg(rol),
            {QStringLiteral("Nombre")}};
}

// The ID is read from field 0 by position, and the texts by name in the order of `campos`. The
// Color index is looked up once; when it is -1 `color` stays empty. For Categorias each row gets
// three texts (descripcion, Prom, Cant) and a colour.
QList<TFilaSelectorFormula> TFlujoFormula::Leer(const TListaSelectorFormula& lista) const
{
    QList<TFilaSelectorFormula> filas;
    auto q = AbrirQry(m_con, lista.sql);
    const int color = q->FieldIndex(QStringLiteral("Color"));
    for (q->First(); !q->Eof(); q->Next()) {
        TFilaSelectorFormula f;
        f.id = q->Fields(0).AsInteger();
        for (const QString& campo : lista.campos)
            f.textos << q->FieldByName(campo).AsString();
        if (color >= 0)
            f.color = q->Fields(color).AsInteger();
        filas << f;
    }
    return filas;
}

QList<std::pair<int, QString>> TFlujoFormula::RolesEnUso() const
{
    QList<std::pair<int, QString>> roles;
    // Role ID 1 is left out, and DISTINCT gives one pair per role that appears in AudioArtistas.
    auto q = AbrirQry(m_con, QStringLiteral("SELECT DISTINCT ai.ID_RolArtista, r.Nombre as Rol "
                                            "FROM AudioArtistas ai INNER JOIN RolesArtistas r ON "
                                            "ai.ID_RolArtista = r.ID WHERE ai.ID_RolArtista <> 1"));
    for (q->First(); !q->Eof(); q->Next())
        roles.append({q->Fields(0).AsInteger(), q->Fields(1).AsString()});
    return roles;
}

QString TFlujoFormula::NombreDeRol(int rol) const
{
    // The role enters the statement only through QString::number, so the statement contains
    // nothing but digits from `rol`. A missing role gives an empty string.
    return ObtenerValorSQL(m_con, QStringLiteral("SELECT Nombre FROM RolesArtistas WHERE ID = ") +
                                      QString::number(rol))
        .toString();
}

TModificador TFlujoFormula::Modificador(const QString& tipo,
                                        const TRenglonSelectorFormula& renglon) const
{
    // Every modifier carries the editor's current break length, whatever its kind.
    TModificador m;
    m.tipo = tipo;
    m.duracionCorte = duracionCorte;
    // The row check comes after `tipo` and the break length are set but before any cell is read.
    if (!renglon.hay)
        throw Exception(QStringLiteral("Seleccione un renglón de la lista."));
    // QStringList::value gives an empty string past the end, so a row with fewer cells leaves
    // those fields empty instead of failing.
    const auto texto = [&](int c) { return renglon.textos.value(c); };
    m.id = renglon.id;
    m.nombre = texto(0);
    if (tipo == QLatin1String("CATEGORIA")) {
        m.color = renglon.color;
    } else if (tipo == QLatin1String("ARTISTA")) {
        m.rol = renglon.rol;
        m.nombreRol = NombreDeRol(m.rol);
    } else if (tipo == QLatin1String("RITMO") || tipo == QLatin1String("ANIMO") ||
               tipo == QLatin1String("RANKING")) {
        // The cell offers the fixed list; anything else is refused, never taken as "=".
        m.operador = texto(0).trimmed().isEmpty() ? QStringLiteral("=") : texto(0).trimmed();
        // For example ">=" passes when it is in the list, while "x" raises an error that names
        // every allowed operator.
        if (!OperadoresDeModificador().contains(m.operador))
            throw Exception(QStringLiteral("El operador \"") + m.operador +
                            QStringLiteral("\" no es válido. Elija uno de estos: ") +
                            OperadoresDeModificador().join(QStringLiteral(" ")) + QLatin1Char('.'));
        // The second cell's key is stored as decimal text, for example 3 becomes "3".
        m.valor = QString::number(renglon.valor);
    } else if (tipo == QLatin1String("IDIOMA") && m.nombre.isEmpty()) {
        throw Exception(QStringLiteral("Seleccione un idioma."));
    } else if (tipo == QLatin1String("TEXTO")) {
        m.duracionSegundos = texto(1).toDouble();
    } else if (tipo.startsWith(QLatin1Char('='))) {
        m.param1 = texto(1);
        m.param2 = texto(2);
    } else if (tipo == QLatin1String("COMANDO")) {
        // Command cells are read as 0 for the command, 1 for the parameter and 2 for its kind.
        // Only a kind with an empty parameter prompts, and the modifier keeps whatever
        // PedirParametro left in `parametro`.
        m.comando = texto(0);
        m.tipoParametro = texto(2);
        m.parametro = texto(1);
        if (!m.tipoParametro.isEmpty() && m.parametro.isEmpty())
            PedirParametro(m.comando, m.tipoParametro, m.parametro);
    }
    return m;
}

bool TFlujoFormula::PedirParametro(const QString& comando, const QString& tipo,
                                   QString& valor) const
{
    return PedirParametroDeComando(DialogosDados(), m_ventanas, comando, tipo, valor);
}

std::optional<QString> TFlujoFormula::EditarParametroDeComando(const QString& comando,
                                                               const QString& tipo,
                                                               const QString& valor)
{
    // A second click while a prompt is open gets nullopt, which is different from the empty string
    // returned for a cancelled prompt.
    if (m_pidiendoParametro)
        return std::nullopt;
    // The rollback puts `m_pidiendoParametro` back to false on every exit, including an exception
    // from the dialog.
    const QScopedValueRollback pidiendo(m_pidiendoParametro, true);
    QString nuevo = valor;
    // The prompt works on a copy, so a cancelled prompt gives an empty string, not the row's old
    // value.
    return PedirParametro(comando, tipo, nuevo) ? nuevo : QString();
}

bool TFlujoFormula::UnaFila(int seleccionadas) const
{
    return UnSoloEvento(DialogosDados(), seleccionadas);
}

bool TFlujoFormula::ConfirmarEditarRegla() const
{
    return DialogosDados().Mensaje(
               QStringLiteral("Editar esta regla hará que todas las formulas que "
                              "la utilicen se vean afectadas. \n\n¿Aún asi desea "
                              "editarla?"),
               TTipoMensaje::Advertencia, mbYesNo) == mrYes;
}

void TFlujoFormula::AntesDeAceptar(bool& permitir)
{
    // A name of only spaces counts as empty. On this path nothing is saved, not even the break
    // length, and the dialog stays open.
    if (m_edicion->nombre.trimmed().isEmpty()) {
        DialogosDados().Mensaje(TEdicionFormula::MensajeSinNombre(), TTipoMensaje::Error, mbOK);
        EnfocarEditor(QStringLiteral("edNombre"));
        permitir = false;
        return;
    }
    // The formula is saved first; if Guardar throws, the break length is not stored and `permitir`
    // is left as given.
    m_edicion->Guardar();
    GuardarDuracionCorte();
}

void TFlujoFormula::AntesDeCancelar(bool&)
{
    // Cancelling also stores a changed break length, and `permitir` is never touched.
    GuardarDuracionCorte();
}

void TFlujoFormula::GuardarDuracionCorte()
{
    // With the setting at 120 and the editor at 90, the setting becomes 90 and is saved. When the
    // two are equal, or there is no `dm`, nothing is written.
    if (!m_dm || duracionCorte == m_dm->DuracionComerciales)
        return;
    m_dm->DuracionComerciales = duracionCorte;
    try {
        // A save failure is only shown, so the window still closes with the new value already in
        // `m_dm`.
        m_dm->GuardarConfiguracion();
    } catch (const std::exception& e) {
        DialogosDados().Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    }
}

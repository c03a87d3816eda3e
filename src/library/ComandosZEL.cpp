/*
 * Keeps the custom commands in table textos. Adding refuses a text that is too long or already
 * present, editing writes only the fields the user changed, and deleting first looks up the
 * formulas whose events name the command and refuses while any do. RevisarLargo stops a long text
 * before any query runs. Deletion reports through the dialogs passed in, while adding and editing
 * report by raising Exception.
 */
#include "ComandosZEL.h"

#include "EstructuraBDZelComun.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

QStringList FormulasQueUsanComando(TZConnection* coneccion, int id)
{
    // Both condition forms are compared after TRIM only, so id 7 matches "t.id = 7" or " id = 7 "
    // but not "t.id=7".
    const QString n = QString::number(id);
    auto q = AbrirQry(coneccion,
                      QStringLiteral("SELECT DISTINCT f.Nombre FROM Formulas f INNER JOIN "
                                     "Eventos_Formula ef ON f.ID = ef.ID_Formula\nWHERE ef.Tabla = "
                                     "'textos' AND TRIM(ef.qryEvento) IN (") +
                          TextoSQL(QStringLiteral("id = ") + n) + QStringLiteral(", ") +
                          TextoSQL(QStringLiteral("t.id = ") + n) +
                          QStringLiteral(")\nORDER BY f.Nombre"));
    QStringList nombres;
    for (; !q->Eof(); q->Next())
        nombres << q->Fields(0).AsString();
    return nombres;
}

QString SQLListaDeComandos()
{
    return QStringLiteral("SELECT * FROM textos ORDER BY texto");
}

int LargoMaximoDeComando()
{
    return kLargoTexto;
}

namespace {
// The column would cut a longer text without a word.
void RevisarLargo(const QString& texto)
{
    // QString::size counts UTF-16 units, so a character outside the Basic Multilingual Plane
    // counts as two toward kLargoTexto.
    if (texto.size() > kLargoTexto)
        throw Exception(QStringLiteral("El comando: %1 es demasiado largo (%2 caracteres como "
                                       "máximo).")
                            .arg(texto)
                            .arg(kLargoTexto));
}
} // namespace

int AgregarComando(TZConnection* coneccion, const QString& texto, double duracion)
{
    RevisarLargo(texto);
    // Every existing text is read and compared here, without regard to case: "Pausa" is refused
    // when "PAUSA" exists.
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT texto FROM textos"));
    for (; !q->Eof(); q->Next())
        if (q->Fields(0).AsString().compare(texto, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("El comando: ") + texto + QStringLiteral(" ya existe."));
    // The duration is written with three decimals, so 2.5 becomes 2.500.
    return int(
        EjecutarSQL(coneccion, QStringLiteral("INSERT INTO textos (texto, Duracion) VALUES (") +
                                   TextoSQL(texto) + QStringLiteral(", ") +
                                   QString::number(duracion, 'f', 3) + u')'));
}

void EditarComando(TZConnection* coneccion, int id, const QString& texto, double duracion,
                   const std::optional<TComandoMostrado>& mostrado)
{
    RevisarLargo(texto);
    // Raises the deleted-row message before anything is compared, so a command deleted elsewhere
    // is reported even when nothing changed.
    RevisarQueExisteFila(coneccion, QStringLiteral("textos"), QStringLiteral("ID"), id,
                         MensajeFilaBorrada(QStringLiteral("el comando"), false));
    const QString segundos = QString::number(duracion, 'f', 3);
    QStringList cambios;
    if (!mostrado || texto != mostrado->texto)
        cambios << QStringLiteral("texto = ") + TextoSQL(texto);
    // Durations are compared as three-decimal text: a shown 1.5 and a given 1.5001 both read
    // "1.500", so Duracion is not written.
    if (!mostrado || segundos != QString::number(mostrado->duracion, 'f', 3))
        cambios << QStringLiteral("Duracion = ") + segundos;
    // Nothing changed, so no UPDATE is sent.
    if (cambios.isEmpty())
        return;
    EjecutarSQL(coneccion, QStringLiteral("UPDATE textos SET ") +
                               cambios.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ") +
                               QString::number(id));
}

bool BorrarComando(TZConnection* coneccion, TDialogos& dialogos, int id, const QString& texto)
{
    // Usage is checked before asking, so the user is never asked to confirm a deletion that would
    // be refused.
    const QStringList formulas = FormulasQueUsanComando(coneccion, id);
    if (!formulas.isEmpty()) {
        QString mensaje = QStringLiteral("No se puede borrar el comando personalizado porque es "
                                         "usado en las siguientes fórmulas:");
        for (const QString& f : formulas)
            mensaje += QStringLiteral("\r\n  -") + f;
        dialogos.Mensaje(mensaje, TTipoMensaje::Error, mbOK);
        return false;
    }
    if (dialogos.Mensaje(QStringLiteral("¿Desea borrar el comando: ") + texto + u'?',
                         TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    // Any std::exception from the DELETE becomes an error message and false; nothing is rethrown.
    try {
        EjecutarSQL(coneccion,
                    QStringLiteral("DELETE FROM textos WHERE ID = ") + QString::number(id));
    } catch (const std::exception&) {
        dialogos.Mensaje(QStringLiteral("Ocurrió un error al tratar de borrar el comando: ") +
                             texto,
                         TTipoMensaje::Error, mbOK);
        return false;
    }
    return true;
}

TFlujoComandoPersonalizado::TFlujoComandoPersonalizado(TDialogos& dialogos)
    : TFlujoOKCancel(dialogos)
{}

bool TFlujoComandoPersonalizado::Validar(QStringList& errores)
{
    const QString razon = RazonTextoNoGuardable(QStringLiteral("Comando"), Texto);
    if (razon.isEmpty())
        return true;
    errores << razon;
    EnfocarEditor(QStringLiteral("edTexto"));
    return false;
}

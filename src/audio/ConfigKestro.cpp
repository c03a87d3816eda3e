/*
 * Reads and writes the ConfigZELKestro row and drives the playout link settings dialog.
 * CargarEditores reads the row, keeps what the editors first show in m_mostrados and copies it to
 * Editores, which the dialog edits. Validar checks Editores; AntesDeAceptar saves ValoresAGuardar,
 * which reads the row again and keeps the stored value for each field the user left as first
 * shown. Guardar refuses values that cannot be stored whole, then writes one UPDATE and copies the
 * values into the process-wide ConfiguracionKestro. Static helpers list the playout tabs and
 * versions, and ProbarConexion tests a computer through replaceable callbacks.
 */
#include "ConfigKestro.h"

#include "BaseVariables.h"
#include "EstructuraBDZel.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <algorithm>

TFlujoConfigKestro::TFlujoConfigKestro(TDialogos& dialogos, TZConnection* coneccion)
    : TFlujoOKCancel(dialogos)
    , m_coneccion(coneccion)
{}

TValoresConfigKestro TFlujoConfigKestro::Cargar() const
{
    TValoresConfigKestro v;
    auto q = AbrirQry(m_coneccion,
                      QStringLiteral("SELECT ENVIARCOMPUTADORA, ENVIARDB, ENVIARCARPETA, "
                                     "ENVIARRESPALDO, RESPALDODB, RESPALDOCARPETA, "
                                     "ENVIARCARPETA7ZIP, VERSIONKESTRO, ENVIARPUERTO, TABSKESTRO "
                                     "FROM ConfigZELKestro LIMIT 1"));
    // With no row, `v` keeps the struct defaults (Version 12, Puerto 6001), not empty values.
    if (q->Eof())
        return v;
    const auto campo = [&q](const char* nombre) {
        return q->FieldByName(QString::fromLatin1(nombre)).AsVariant();
    };
    v.Computadora = campo("ENVIARCOMPUTADORA").toString();
    v.Respaldo = campo("ENVIARRESPALDO").toString();
    v.Carpeta7Zip = campo("ENVIARCARPETA7ZIP").toString();
    // A NULL column becomes nullopt, so a stored NULL stays distinct from a stored 0 and can be
    // written back as NULL.
    const auto numero = [&campo](const char* nombre) -> std::optional<int> {
        const QVariant valor = campo(nombre);
        if (valor.isNull())
            return std::nullopt;
        return valor.toInt();
    };
    v.Version = numero("VERSIONKESTRO");
    v.Puerto = numero("ENVIARPUERTO");
    // Empty pieces are dropped: "A,,B," gives A and B, and a NULL or empty column gives no tabs.
    for (const QString& tab : campo("TABSKESTRO").toString().split(u','))
        if (!tab.isEmpty())
            v.Tabs << tab;
    return v;
}

TValoresConfigKestro TFlujoConfigKestro::CargarEditores()
{
    const TValoresConfigKestro guardados = Cargar();
    const TConfiguracionKestro porOmision;
    m_mostrados = guardados;
    // m_mostrados records what is shown, not the raw row: a NULL port shows the default, 70000
    // shows 65535 and 0 shows 1. The version is only defaulted, never clamped.
    m_mostrados.Puerto = std::clamp(guardados.Puerto.value_or(porOmision.EnviarPuerto),
                                    kPuertoMinimo, kPuertoMaximo);
    m_mostrados.Version = guardados.Version.value_or(porOmision.VersionKestro);
    Editores = m_mostrados;
    return m_mostrados;
}

TValoresConfigKestro TFlujoConfigKestro::ValoresAGuardar() const
{
    // What the user did not change is saved as the table holds it now: another computer may
    // have stored it since the dialog opened.
    const TValoresConfigKestro ahora = Cargar();
    TValoresConfigKestro v = Editores;
    // Each field is compared separately with what was first shown. A NULL port shown as the
    // default and left untouched is saved as NULL again, taken from `ahora`.
    if (v.Computadora == m_mostrados.Computadora)
        v.Computadora = ahora.Computadora;
    if (v.Respaldo == m_mostrados.Respaldo)
        v.Respaldo = ahora.Respaldo;
    if (v.Carpeta7Zip == m_mostrados.Carpeta7Zip)
        v.Carpeta7Zip = ahora.Carpeta7Zip;
    if (v.Version == m_mostrados.Version)
        v.Version = ahora.Version;
    if (v.Puerto == m_mostrados.Puerto)
        v.Puerto = ahora.Puerto;
    if (v.Tabs == m_mostrados.Tabs)
        v.Tabs = ahora.Tabs;
    return v;
}

QStringList TFlujoConfigKestro::RazonesNoGuardables(const TValoresConfigKestro& v)
{
    const auto largo = [](const char* columna) {
        // The limits come from LargoDeColumnaZel for each ConfigZELKestro column.
        return LargoDeColumnaZel(QStringLiteral("ConfigZELKestro"), QLatin1String(columna));
    };
    QStringList r;
    // The tabs are checked on their joined text, both by RazonTextoNoGuardable and by
    // RazonTextoNoCabeEnBytes against TABSKESTRO; the other three fields are checked only by
    // RazonTextoNoCabe. Empty reasons are dropped.
    for (const QString& razon :
         {RazonTextoNoCabe(QStringLiteral("PC Principal"), v.Computadora,
                           largo("ENVIARCOMPUTADORA")),
          RazonTextoNoCabe(QStringLiteral("PC Respaldo"), v.Respaldo, largo("ENVIARRESPALDO")),
          RazonTextoNoCabe(QStringLiteral("Carpeta"), v.Carpeta7Zip, largo("ENVIARCARPETA7ZIP")),
          RazonTextoNoGuardable(QStringLiteral("Pestañas de kestro"), v.Tabs.join(u',')),
          RazonTextoNoCabeEnBytes(QStringLiteral("Pestañas de kestro"), v.Tabs.join(u','),
                                  largo("TABSKESTRO"))})
        if (!razon.isEmpty())
            r << razon;
    return r;
}

bool TFlujoConfigKestro::Validar(QStringList& errores)
{
    // This checks Editores, not the merged values; Guardar checks again what it actually writes.
    const QStringList r = RazonesNoGuardables(Editores);
    // Shown as written: the fields keep their capitals.
    for (const QString& razon : r)
        errores << QStringLiteral("\\*- ") + razon;
    return r.isEmpty();
}

void TFlujoConfigKestro::AntesDeAceptar(bool& permitir)
{
    // The current row is merged just before saving; an exception from Guardar escapes before
    // `permitir` is set.
    Guardar(ValoresAGuardar());
    permitir = true;
}

void TFlujoConfigKestro::Guardar(const TValoresConfigKestro& v) const
{
    // Checked here as well because Guardar is public and ValoresAGuardar can bring in stored
    // values that Validar never saw.
    if (const QStringList razones = RazonesNoGuardables(v); !razones.isEmpty())
        throw Exception(razones.join(u'\n'));
    const auto numero = [](const std::optional<int>& n) {
        // An empty number is written as SQL NULL.
        return n ? QString::number(*n) : QStringLiteral("NULL");
    };
    // Both database columns and both folder columns are rewritten with "Kestro" and the audio
    // folder on every save, whatever they held.
    const QString kestro = TextoSQL(QStringLiteral("Kestro"));
    const QString audio = TextoSQL(kCarpetaAudioKestro);
    // The UPDATE has no WHERE and so sets every row, while Cargar reads only the first (LIMIT 1).
    EjecutarSQL(m_coneccion, QStringLiteral("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = ") +
                                 TextoSQL(v.Computadora) + QStringLiteral(", ENVIARDB = ") +
                                 kestro + QStringLiteral(", ENVIARCARPETA = ") + audio +
                                 QStringLiteral(", ENVIARRESPALDO = ") + TextoSQL(v.Respaldo) +
                                 QStringLiteral(", RESPALDODB = ") + kestro +
                                 QStringLiteral(", RESPALDOCARPETA = ") + audio +
                                 QStringLiteral(", ENVIARCARPETA7ZIP = ") +
                                 TextoSQL(v.Carpeta7Zip) + QStringLiteral(", VERSIONKESTRO = ") +
                                 numero(v.Version) + QStringLiteral(", ENVIARPUERTO = ") +
                                 numero(v.Puerto) + QStringLiteral(", TABSKESTRO = ") +
                                 TextoSQL(v.Tabs.join(u',')));
    // In memory the computer names are trimmed though stored as typed, NULL numbers take the
    // defaults, and the tabs are not handed over.
    TConfiguracionKestro& c = ConfiguracionKestro();
    c.EnviarComputadora = v.Computadora.trimmed();
    c.EnviarDB = QStringLiteral("Kestro");
    c.EnviarCarpeta = kCarpetaAudioKestro;
    c.EnviarRespaldo = v.Respaldo.trimmed();
    c.RespaldoDB = QStringLiteral("Kestro");
    c.RespaldoCarpeta = kCarpetaAudioKestro;
    const TConfiguracionKestro porOmision;
    c.EnviarPuerto = v.Puerto.value_or(porOmision.EnviarPuerto);
    c.VersionKestro = v.Version.value_or(porOmision.VersionKestro);
    c.EnviarCarpeta7Zip = v.Carpeta7Zip;
}

QStringList TFlujoConfigKestro::TabsDeKestro(const QString& computadora, const QString& baseDatos)
{
    // The name is trimmed before connecting, and a failure raises this dialog's own message rather
    // than the catalogue's.
    auto coneccion = NuevaConeccion(computadora.trimmed(), baseDatos, UsuarioBD(), PasswordBD(), 5);
    if (!coneccion)
        throw EDatabaseError(QStringLiteral("No fué posible conectarse a la estación."));
    QStringList tabs;
    auto q = AbrirQry(coneccion.get(),
                      QStringLiteral("SELECT DISTINCT tabkestro FROM audio ORDER BY tabkestro"));
    for (; !q->Eof(); q->Next())
        tabs << q->Fields(0).AsString();
    return tabs;
}

const QList<int>& TFlujoConfigKestro::VersionesKestro()
{
    // Kept in ascending order, which VersionesAOfrecer preserves by sorting after it inserts.
    static const QList<int> versiones{10, 11, 12, 13, 14, 2025};
    return versiones;
}

QList<int> TFlujoConfigKestro::VersionesAOfrecer(std::optional<int> guardada)
{
    QList<int> r = VersionesKestro();
    // A stored 9 gives 9, 10, 11, 12, 13, 14, 2025; a known version or none leaves the list
    // unchanged.
    if (guardada && !r.contains(*guardada)) {
        r << *guardada;
        std::sort(r.begin(), r.end());
    }
    return r;
}

QStringList TFlujoConfigKestro::TabsConservadas(const QStringList& marcadas,
                                                const QStringList& disponibles)
{
    QStringList r;
    // The result follows the order of `disponibles`, and ticked tabs that are no longer available
    // are dropped.
    for (const QString& tab : disponibles)
        if (marcadas.contains(tab))
            r << tab;
    return r;
}

bool TFlujoConfigKestro::ProbarConexion(const QString& computadora, bool principal) const
{
    // A blank or whitespace-only name tells the user which computer is missing and returns false
    // without testing.
    if (computadora.trimmed().isEmpty()) {
        DialogosDados().Mensaje(
            principal ? kSinComputadoraKestro
                      : QStringLiteral(
                            "No se ha designado la IP o el nombre de la computadora de respaldo."),
            TTipoMensaje::Informacion, mbOK);
        return false;
    }
    QStringList razones;
    // The test covers the audio share and "guias", given as one comma-separated string.
    const QString recursos = kCarpetaAudioKestro + QStringLiteral(",guias");
    // The `probar` callback is used when set, otherwise ProbarConeccionYCarpetas; either one fills
    // `razones`.
    const bool ok = probar
                        ? probar(computadora.trimmed(), QStringLiteral("kestro"), recursos, razones)
                        : ProbarConeccionYCarpetas(computadora.trimmed(), QStringLiteral("kestro"),
                                                   recursos, razones);
    if (ok) {
        DialogosDados().Mensaje(QStringLiteral("La prueba de coencción se realizó exitosamente."),
                                TTipoMensaje::Informacion, mbOK);
        return true;
    }
    const QString caption = QStringLiteral("Ver errores");
    const QString prompt =
        QStringLiteral("Ocurrieron los siguientes errores al realizar la prueba de conección:");
    const QString texto = ListaDeErroresATexto(razones);
    // The gathered reasons go to `notificarErrores` when it is set, otherwise to NotificarErrores
    // with the dialog service.
    if (notificarErrores)
        notificarErrores(texto, caption, prompt);
    else
        NotificarErrores(DialogosDados(), texto, {}, caption, prompt);
    return false;
}

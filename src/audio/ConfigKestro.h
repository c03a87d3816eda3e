#pragma once

// The playout link's settings of the open broadcaster (the single row of ConfigZELKestro): read,
// saved, handed to the process-wide settings, the tabs of the playout catalogue and the test of a
// playout computer.

#include "BaseFrmLogica.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDialogos;
class TZConnection;

// What is said when the main playout computer is not set: by the link settings' test, and by
// whatever would send to it.
inline const QString kSinComputadoraKestro =
    QStringLiteral("No se ha designado la IP o el nombre de la computadora de Kestro.");

struct TValoresConfigKestro
{
    QString Computadora;
    QString Respaldo;
    QString Carpeta7Zip;
    // Empty: NULL in the table (the process-wide defaults apply).
    std::optional<int> Version = 12;
    std::optional<int> Puerto = 6001;
    // The tabs the choosers offer (TABSKESTRO split at ",").
    QStringList Tabs;
};

// The playout link's settings and their dialog: OK saves what the editors hold.
class TFlujoConfigKestro : public TFlujoOKCancel
{
public:
    TFlujoConfigKestro(TDialogos& dialogos, TZConnection* coneccion);

    // The ports the port editor offers.
    static constexpr int kPuertoMinimo = 1;
    static constexpr int kPuertoMaximo = 65535;

    // The first row of ConfigZELKestro; NULL texts are empty, NULL numbers empty values.
    TValoresConfigKestro Cargar() const;
    // The dialog opens: the row as stored is kept; returns what the editors show first (a number
    // stored as NULL shows the process-wide default, a port out of the editor's range its
    // nearest end).
    TValoresConfigKestro CargarEditores();
    // What the editors hold (the version and port as shown); the dialog fills it before OK.
    TValoresConfigKestro Editores;
    // What OK saves: the editors' values, but one left as first shown is the value stored now
    // (also NULL, or a version the program does not speak): what another computer stored while
    // the dialog was open stays.
    TValoresConfigKestro ValoresAGuardar() const;
    // What the editors hold must be stored whole: a computer name or a folder longer than its
    // column, or with characters the tables cannot keep, is refused naming the field and its
    // limit (a folder chosen or a computer found arrives whole).
    bool Validar(QStringList& errores) override;
    // The reasons the values cannot be stored whole; empty when they can.
    static QStringList RazonesNoGuardables(const TValoresConfigKestro& valores);
    // OK saves (Guardar).
    void AntesDeAceptar(bool& permitir) override;
    // One UPDATE of the row (texts through TextoSQL; both databases "Kestro", both folders
    // "Audio"), then the values handed to the process-wide settings. Values that cannot be
    // stored whole raise with the reasons, and nothing is written nor handed.
    void Guardar(const TValoresConfigKestro& valores) const;

    // The tabs of the playout catalogue on `computadora` ("SELECT DISTINCT tabkestro ..."), read
    // with the program's account. Raises EDatabaseError "No fué posible conectarse a la
    // estación." when it cannot connect.
    static QStringList TabsDeKestro(const QString& computadora,
                                    const QString& baseDatos = QStringLiteral("Kestro"));
    // The playout versions the program speaks, in order.
    static const QList<int>& VersionesKestro();
    // The versions to offer: those spoken and, when it is another, the stored one (so that a
    // value the user does not touch is saved as it was).
    static QList<int> VersionesAOfrecer(std::optional<int> guardada);
    // The tabs of `disponibles` that were ticked (exact text).
    static QStringList TabsConservadas(const QStringList& marcadas, const QStringList& disponibles);

    // The connection test of the main (`principal`) or backup computer, its outcome shown.
    // `probar` stands for the database-and-shares test (empty: ProbarConeccionYCarpetas).
    bool ProbarConexion(const QString& computadora, bool principal) const;
    std::function<bool(const QString& host, const QString& bd, const QString& recursos,
                       QStringList& razones)>
        probar;
    // Shows the gathered errors (empty: NotificarErrores).
    std::function<void(const QString& errores, const QString& caption, const QString& prompt)>
        notificarErrores;

private:
    TZConnection* m_coneccion;
    TValoresConfigKestro m_mostrados;
};

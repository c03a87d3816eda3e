#pragma once

// The playout link's settings of the open broadcaster (the single row of ConfigZELKestro): read,
// saved, handed to the process-wide settings, the tabs of the playout catalogue and the test of a
// playout computer.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDialogos;
class TZConnection;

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

class TFlujoConfigKestro
{
public:
    TFlujoConfigKestro(TDialogos& dialogos, TZConnection* coneccion);

    // The first row of ConfigZELKestro; NULL texts are empty, NULL numbers empty values.
    TValoresConfigKestro Cargar() const;
    // One UPDATE of the row (texts through TextoSQL; both databases "Kestro", both folders
    // "Audio"), then the values handed to the process-wide settings.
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
    TDialogos& m_dialogos;
};

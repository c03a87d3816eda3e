#pragma once

#include "OkCancelFrm.h"

class QLabel;
class TGrid;
class TTSMZQuery;

// The names of a table that look or sound like a new one: "&Si" adds the new row all the same,
// "&No" does not. The query runs whenever column, table and name are all set.
class TfrmNombresParecidos : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmNombresParecidos(QWidget* owner = nullptr);

    void SetColumna(const QString& columna);
    void SetTabla(const QString& tabla);
    void SetNombre(const QString& nombre);
    void SetCondicionExtra(const QString& condicion) { m_condicionExtra = condicion; }
    void SetFemenino(bool femenino) { m_femenino = femenino; }
    void SetPlural(const QString& plural) { m_plural = plural; }

    TTSMZQuery& qryParecidos() const { return *m_qry; }
    QLabel* lblMensaje() const { return m_lblMensaje; }
    TGrid* dbtvCatalog() const { return m_grid; }
    // Captions, message and grid column from gender and plural.
    void PrepararTextos();

    // True when similar names exist and the user answered that the new row is not to be added.
    // coneccion nullptr: the dialog's (ConeccionGlobal).
    static bool Revisar(const QString& nombre, const QString& tabla, TZConnection* coneccion,
                        const QString& condicionExtra, bool femenino, const QString& columna,
                        const QString& plural);

protected:
    void FormCreate() override;

private:
    void Consultar();

    QString m_columna = QStringLiteral("Nombre");
    QString m_tabla;
    QString m_nombre;
    QString m_condicionExtra;
    bool m_femenino = false;
    QString m_plural;
    TTSMZQuery* m_qry;
    QLabel* m_lblMensaje;
    TGrid* m_grid;
};

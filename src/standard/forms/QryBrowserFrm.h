#pragma once

#include "QryBrowserLogica.h"

#include <QDialog>
#include <QStyle>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QKeySequence;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TGrid;

// An action over the rows of a developer tool's grid, "act" + `nombre` + "Registro": its key
// works while the grid has the focus, its button "btn" + `nombre` goes on the navigator (named
// for screen readers, the key in its hint), a failure is shown (SinFalla).
QAction* AccionDeRegistros(TGrid* grid, QWidget* navegador, const char* nombre,
                           const QString& caption, const QKeySequence& tecla,
                           QStyle::StandardPixmap icono, const std::function<void()>& hacer);

// The SQL console: a statement memo, "Ejecutar" (also F9 or Ctrl+Enter in the memo) and the
// result grid, on the connection chosen in the list (its server and database are shown). What
// runs and what it says is TConsolaSQL's.
class TFrmQryBrowser : public QDialog
{
    Q_OBJECT
public:
    // Offers ConeccionGlobal and the connected connections owned by `inspeccionada`.
    explicit TFrmQryBrowser(QWidget* parent = nullptr, QObject* inspeccionada = nullptr);
    ~TFrmQryBrowser() override;

    // A console offering the connections of the window it inspects (`ventana`), shown modally
    // over `padre` (the window that opens it) and freed; with a statement it is run at once.
    static int Mostrar(QWidget* padre, QWidget* ventana, const QString& sql = {});

    void AsignarConecciones(const QList<TConeccionConsola>& conecciones);
    // Chooses the listed connection at that position.
    void ElegirConeccion(int indice);
    void AsignarSQL(const QString& sql);
    void Ejecutar();
    void SetSoloLectura(bool soloLectura);

    // The field-type name of a result column (as a header click shows it).
    QString TipoDeColumna(int columna) const;

    TConsolaSQL& Consola() { return m_consola; }
    TGrid* Grid() const { return m_grid; }
    QMenu* MenuSQL() const { return m_menuSQL; }

private:
    void Cargar();
    void Guardar();
    void CopiarSQL();
    void MostrarTipoDeColumna(int columna);
    // The navigator: moves the result's cursor (and the grid's row), deletes the current row
    // (after asking), reads the result again.
    void Navegar(int paso);
    void Refrescar();

    TConsolaSQL m_consola;
    QList<TConeccionConsola> m_conecciones;
    QComboBox* m_cboConnection = nullptr;
    QLabel* m_lblServer = nullptr;
    QLabel* m_lblBD = nullptr;
    QPlainTextEdit* m_memQry = nullptr;
    QPushButton* m_btnEjecutar = nullptr;
    TGrid* m_grid = nullptr;
    QLabel* m_lblRegistrosAfectados = nullptr;
    QCheckBox* m_chkReadOnly = nullptr;
    QWidget* m_navegador = nullptr;
    QAction* m_actAgregar = nullptr;
    QAction* m_actBorrar = nullptr;
    QMenu* m_menuSQL = nullptr;
};

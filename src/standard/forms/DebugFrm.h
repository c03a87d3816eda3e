#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;

// The developer menu ("P E L I G R O - - - P E L I G R O"): the SQL console, resetting the
// window's grid layouts (modal result 10), switching debug mode, the dataset viewer, the computers
// running the maker's programs and the developer code. Opened through ShowDebugForm once
// InstalarMenuDesarrollador ran, always behind the developer gate.
class TFrmDebug : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDebug(QWidget* parent = nullptr);
    ~TFrmDebug() override;

    // The window the tools inspect.
    void AsignarForma(QObject* forma);
    QObject* Forma() const { return m_forma; }

    // The menu for the window, modally: outside debug mode after the danger warning (Cancel
    // returns mrCancel at once). Windows outside the base family pass the developer gate here
    // (the base family's windows pass it before calling). Its modal result.
    static int Mostrar(QObject* ventana);
    // The danger warning's text.
    static QString TextoAdvertencia();

    void AbrirQueryBrowser();
    void ResetearIniGrid();
    void CambiarModoDebug();
    void VerDataset();
    void ConsultarComputadoras();
    // Asks for a new developer code twice (empty removes it) and stores its digest.
    void CambiarCodigoDesarrollador();

public slots:
    // Esc and the close box: the modal result Cancel.
    void reject() override;

private:
    QPointer<QObject> m_forma;
    QPushButton* m_btnToogleDebug = nullptr;
};

// Installs the menu as ShowDebugForm and the developer gate of the update window. Call once at
// program start, after the dialogs are installed.
void InstalarMenuDesarrollador();

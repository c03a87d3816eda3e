#pragma once

#include "ImportarGuiaComercial.h"
#include "OkCancelFrm.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The commercial-log dialog ("Importar guia comercial ..."), with its three stored choices; its
// flow (TFlujoImportarGuiaComercial) decides.
class TFrmImportarGuiaComercial : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmImportarGuiaComercial(QWidget* owner = nullptr);

    // The file chosen; the label box follows its extension.
    void AsignarArchivo(const QString& archivo);
    // The choices, after mrOk.
    const TOpcionesGuiaComercial& Opciones() const { return m_flujo->Opciones(); }

    QLineEdit* edFileName() const { return m_edFileName; }
    QSpinBox* seDuracionPromedioSegundos() const { return m_seDuracion; }
    QRadioButton* rbPorReloj() const { return m_rbPorReloj; }
    QRadioButton* rbPorComando() const { return m_rbPorComando; }
    QCheckBox* chkBorrarCortes() const { return m_chkBorrarCortes; }
    QCheckBox* chkEtiquetaCorte() const { return m_chkEtiquetaCorte; }

protected:
    void LeerEditores() override;

private:
    void Buscar();
    // The flow's choices into the editors.
    void MostrarOpciones();

    TFlujoImportarGuiaComercial* m_flujo;
    QLineEdit* m_edFileName;
    QSpinBox* m_seDuracion;
    QRadioButton* m_rbPorReloj;
    QRadioButton* m_rbPorComando;
    QCheckBox* m_chkBorrarCortes;
    QCheckBox* m_chkEtiquetaCorte;
};

// Shows the dialog (with `opciones.Archivo` chosen when given); false when cancelled.
bool PedirOpcionesGuiaComercial(QWidget* padre, TOpcionesGuiaComercial& opciones);

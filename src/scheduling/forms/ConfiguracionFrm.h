#pragma once

#include "ConfiguracionGuiaZEL.h"
#include "OkCancelFrm.h"

#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

// The guide-file settings of the broadcaster ("Configuración de automatización"): folders, file
// name, templates with their placeholders, formats, switches, presets and the entry and exit
// lines of each weekday and hour.
class TFrmConfiguracion : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmConfiguracion(QWidget* owner = nullptr);
    ~TFrmConfiguracion() override;

    // Shows the window modally on the open broadcaster.
    static int Mostrar(QWidget* owner = nullptr);

    const TValoresConfiguracion& Valores() const { return m_flujo->valores; }
    // Inserts a placeholder (or function) at the caret of the focused template or name.
    void InsertarTexto(const QString& elemento);
    void AplicarPreset(int preset);
    void AlternarDia(const QString& prefijo, int dia);
    void AlternarHora(const QString& prefijo, int hora);

protected:
    void FormCreate() override;
    void LeerEditores() override;

private:
    QWidget* PaginaGeneral();
    QWidget* PaginaInterruptores(const QString& prefijo, const QString& nombreEditor,
                                 const QString& etiqueta, const QString& campo);
    QPlainTextEdit* Memo(const QString& nombre, const QString& campo, quint16 conjunto);
    QLineEdit* Texto(const QString& nombre, const QString& campo);
    QCheckBox* Casilla(const QString& texto, const QString& campo);
    QMenu* MenuDe(const QStringList& elementos, bool funciones = false);
    void MemoCambiado(QPlainTextEdit* memo, quint16 conjunto);
    void MostrarValores();

    TFlujoConfiguracionGuia* m_flujo = nullptr;
    QTabWidget* m_paginas;
    QComboBox* m_cmbConfiguracion;
    QHash<QString, QLineEdit*> m_textos;
    QHash<QString, QPlainTextEdit*> m_memos;
    QHash<QString, QCheckBox*> m_casillas;
    QWidget* m_ultimoEditor = nullptr;
    bool m_mostrando = false;
};

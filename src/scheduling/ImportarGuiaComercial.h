#pragma once

// The commercial-log dialog without widgets: the choices it starts with (those of the last
// import), the label box following the file's extension, the file asked for, the check on OK and
// the choices kept for the next time.

#include "BaseFrmLogica.h"
#include "GuiaComercial.h"

// The commercial-log dialog ("Importar guia comercial ..."). It starts with the stored choices
// (placing by clock, removing the old breaks when by clock, the spots' average length, the folder
// of the last log); OK refuses a file that does not exist and stores the folder, the placing and
// the average length.
class TFlujoImportarGuiaComercial : public TFlujoOKCancel
{
public:
    explicit TFlujoImportarGuiaComercial(TDialogos& dialogos);

    // What the editors hold.
    TOpcionesGuiaComercial& Opciones() { return m_opciones; }
    const TOpcionesGuiaComercial& Opciones() const { return m_opciones; }
    // The file; the label box follows its extension (on for ".ks2").
    void AsignarArchivo(const QString& archivo);
    // Asks for the file, in the folder of the last log; false when cancelled.
    bool Buscar();

    bool Validar(QStringList& errores) override;
    void AntesDeAceptar(bool& permitir) override;

private:
    TOpcionesGuiaComercial m_opciones;
    QString m_carpeta;
};

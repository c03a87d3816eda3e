#pragma once

// The import window's work without widgets: one flow for its four sources (the playout
// catalogue, a folder of tag files, a workbook, a folder of audio files by name), each run the
// same way: Confirmar (the checks and questions before it; false: no run) and Importar (the run on
// a work context, its errors shown together at its end). Messages and questions go through the
// dialogs given.

#include "ImportarArchivosAudio.h"
#include "ImportarKestro.h"
#include "LibroExcel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TCatalogoCabina;
class TContextoTrabajo;
class TDialogos;
class TTSMZQuery;
class TZConnection;

// A run of the playout catalogue: the keys selected, the category chosen (0: none chosen;
// kSinCategoria: none linked) and the "Copiar a" folder.
struct TPedidoKestro
{
    QStringList claves;
    int categoria = 0;
    QString copiarA;
};

// A run of a folder of tag files.
struct TPedidoTz2
{
    QString carpeta;
};

// A run of a workbook as its page shows it: the file, the sheet (its index among those the flow
// opened), the column chosen for each field (by the name of its list, ColumnasExcel; empty:
// none), the "Sep" boxes (by name), the playout tab, the type (its text, empty: none; its
// index) and the folder the files are copied to.
struct TPedidoExcel
{
    QString archivo;
    int hoja = -1;
    QHash<QString, QString> columnas;
    QHash<QString, bool> separar;
    QString tabKestro;
    QString tipo;
    int tipoAudio = 0;
    QString copiarA;
};

class TFlujoImportar
{
public:
    TFlujoImportar(TDialogos& dialogos, TZConnection* coneccion);
    ~TFlujoImportar();

    // ---- Every source: the checks before a run, then the run.
    bool Confirmar(const TPedidoKestro& pedido);
    bool Confirmar(const TPedidoTz2& pedido);
    bool Confirmar(const TPedidoExcel& pedido);
    bool Confirmar(const TOpcionesImportacionArchivos& pedido);
    // Not connected, the playout run says why it cannot run: the refusals of the choice and
    // that there is no connection.
    TResultadoImportacion Importar(const TPedidoKestro& pedido, const TContextoTrabajo& contexto);
    TResultadoImportacion Importar(const TPedidoTz2& pedido, const TContextoTrabajo& contexto);
    // The sheet imported, the errors gathered shown together, the end announced ("Terminado.").
    TResultadoImportacion Importar(const TPedidoExcel& pedido, const TContextoTrabajo& contexto);
    // With sending, each file goes to the main playout computer the settings name, under the
    // import tools' name ("Herramientas"). The result gives the next run's "Clave inicial".
    TResultadoImportacion Importar(const TOpcionesImportacionArchivos& pedido,
                                   const TContextoTrabajo& contexto);

    // ---- The playout catalogue
    // The computer the playout settings send to.
    static QString ComputadoraKestro();
    // Connects to the computer (its database as the playout settings name it) and reads its
    // catalogue; nullptr, with the failure shown, when it cannot. What an earlier connection read
    // is let go first.
    TTSMZQuery* ConectarKestro(const QString& computadora);
    // The catalogue read (nullptr: not connected).
    TTSMZQuery* CatalogoKestro() const { return m_catalogo.get(); }
    // The computer's catalogue as the remote player reads it, opened on the first call; nullptr,
    // with the failure shown, when it cannot be opened or there is no connection.
    TCatalogoCabina* Cabina();

    // ---- Workbooks and folders
    // The workbook chosen from the one given; empty when cancelled.
    QString ElegirLibro(const QString& actual);
    // The folder chosen from the one given; empty when cancelled.
    QString ElegirCarpeta(const QString& actual);
    // Reads the workbook's sheets (the wait cursor meanwhile); none, with the failure shown,
    // when it cannot be read.
    const QList<THojaExcel>& AbrirLibro(const QString& archivo);
    // The sheet of that index among those read; nullptr when there is none.
    const THojaExcel* Hoja(int indice) const;

private:
    TDialogos& m_dialogos;
    TZConnection* m_coneccion;
    std::unique_ptr<TImportacionKestro> m_kestro;
    std::unique_ptr<TTSMZQuery> m_catalogo;
    std::unique_ptr<TCatalogoCabina> m_cabina;
    QList<THojaExcel> m_hojas;
};

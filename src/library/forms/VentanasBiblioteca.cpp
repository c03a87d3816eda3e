#include "VentanasBiblioteca.h"

#include "CategoriasFrm.h"
#include "CodigoSonoroFrm.h"
#include "ComandosFrm.h"
#include "DisquerasFrm.h"
#include "InterpretesFrm.h"
#include "MainFrm.h"
#include "MostrarCatalogo.h"

void RegistrarVentanasBiblioteca(TfrmMain& main)
{
    TfrmMain* m = &main;
    main.AsignarAccion(QStringLiteral("actCategorias"),
                       [m] { m->MostrarVentana<TfrmCategorias>(); });
    main.AsignarAccion(QStringLiteral("actInterpretes"),
                       [m] { m->MostrarVentana<TfrmInterpretes>(); });
    main.AsignarAccion(QStringLiteral("actDisqueras"), [m] { m->MostrarVentana<TfrmDisqueras>(); });
    main.AsignarAccion(QStringLiteral("actComandosPersonalizados"),
                       [m] { m->MostrarVentana<TfrmComandos>(); });
    main.AsignarAccion(QStringLiteral("actCodigosSonoros"), [m] {
        MostrarCatalogo<TFrmZELCatalog>(&TipoItem<TFrmCodigoSonoro>(), m->Panel2());
    });
}

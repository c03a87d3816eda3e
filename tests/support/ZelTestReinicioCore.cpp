// The globals of the core library, put back before each test (linked into the test programs of
// the folders above the foundation).
#include "EstructuraBDZel.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "ZelTestEnv.h"

namespace {
const bool gRegistrado = RegistrarReinicioPorPrueba([] {
    dmZEL = nullptr;
    EstacionActual.clear();
    ConfiguracionKestro() = TConfiguracionKestro();
    EstablecerObservadorPasosAccion(nullptr);
});
} // namespace

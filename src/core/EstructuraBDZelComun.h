#pragma once
// Shared by the implementation files of EstructuraBDZel; not part of its interface.

#include "EstructuraBDZel.h"
#include "ProvisionalBD.h"

#include <QString>

inline constexpr int kLargoClave = 30;
inline constexpr int kLargoTitulo = 200;
inline constexpr int kLargoArtista = 200;
inline constexpr int kLargoDescripcionCategoria = 50;
inline constexpr int kLargoNombreFormula = 50;
inline constexpr int kLargoTexto = 30;
inline constexpr int kColorBlanco = 16777215;
inline constexpr int kRolInterprete = 1;

// Enumeration texts (stand-ins until the shared routines land).
QString ListaDeGeneros();
QString TextoDeGenero(int genero);
QString TextoDeAutoBarajar(int modo);
QString NombreCortoDelDia(int dia);
void DescripcionDeRegla(TZConnection& c, int tipo, const QString& campo1, const QString& valor1,
                        const QString& campo2, const QString& valor2, const QString& campo3,
                        const QString& tiempo, QString& texto);
void ActualizarDuracionPromedioCategoria(TZConnection& c, int idCategoria);

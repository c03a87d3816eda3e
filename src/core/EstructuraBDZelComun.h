#pragma once
// Shared by the implementation files of EstructuraBDZel; not part of its interface.

#include "EstructuraBDZel.h"
#include "TsmDBUtils.h"
#include "TsmDBUtilsActividad.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmFechas.h"
#include "tsmUtils.h"

#include <QString>

#include <memory>

inline constexpr int kLargoClave = 30;
inline constexpr int kLargoTitulo = 200;
inline constexpr int kLargoArtista = 200;
inline constexpr int kLargoDescripcionCategoria = 50;
inline constexpr int kLargoNombreFormula = 50;
inline constexpr int kLargoTexto = 30;
inline constexpr int kColorBlanco = 16777215;
inline constexpr int kRolInterprete = 1;

// A connection with the program's account; raises with the server's message when it fails.
std::unique_ptr<TZConnection> ConectarA(const QString& host, const QString& bd);
// Connects to the server once: raises when it cannot be reached or compares table names by case.
void ComprobarServidor(const QString& host);
// Creates the database with collation utf8_general_ci when it does not exist.
void CrearBDSiNoExisteZel(const QString& host, const QString& bd);
// Synchronises one table of this schema (program account, dropping extra columns).
void RevisarDefinicionDe(TDialogos& dialogos, TDefinicionBD (*definir)(), const QString& host,
                         const QString& bd, bool forzar);

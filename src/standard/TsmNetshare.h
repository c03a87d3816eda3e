#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDialogos;

// Shares of the network and this computer's name and addresses.
//
// A share "\\HOST\Share" is reached through a mounted folder named in the program's INI file,
// section RECURSOS, key "\\HOST\Share" (matched without regard to case), for example:
//   [RECURSOS]
//   RAIZ=/mnt
//   \\KESTRO1\Audio=/srv/kestro1/audio
// A share without an entry is looked for at <RAIZ>/<HOST>/<Share> (RAIZ defaults to "/mnt"),
// the host's and the share's folders found without regard to case, as the computer serving the
// share finds them: "\\KESTRO1\AUDIO" is /mnt/kestro1/Audio when that is the folder mounted.
// The shares of this computer are the entries whose host is this computer (LOCALHOST, its name,
// its first IP address or 127.0.0.1).

struct TShareInfo
{
    QString Nombre; // share name
    QString Ruta;   // local folder
};
using TShareInfoArray = QList<TShareInfo>;

// The shares of this computer.
TShareInfoArray ObtenerRecursosCompartidos();
// The local folder of this computer's share of that name (without regard to case), with a
// trailing "/"; empty when there is no such share.
QString RutaDeRecursoCompartido(const QString& nombre);

// Turns a UNC path "\\HOST\Share\rest" (either slash) into the local path through the share
// table above, each part of the rest found as Windows finds it (RutaSinDistinguirMayusculas). Any
// other path is taken as it is when it is there; else an absolute one is found part by part
// without regard to case, when that leads to a folder that is there; else it stays as given. The
// path is trimmed; an empty path gives an empty result; a non-empty result always ends with a
// path separator (for folders: RutaLocalDeArchivo gives files). A rest that climbs out of its
// share ("..") raises EInOutError. Names are never patterns: "*", "?" and "[" are characters.
QString ConvertirUNCARutaLocal(const QString& ruta);
// Whether the path (trimmed) is a UNC name: it starts with "\\\\" or "//".
bool EsRutaUNC(const QString& ruta);
// The local path of a file or folder that data name or a user typed: ConvertirUNCARutaLocal
// without the trailing separator. Every such path reaches the disk through this routine (or
// ConvertirUNCARutaLocal for a folder), so "\\HOST\share\..." and names in another letter
// case are found as Windows finds them. Raises as ConvertirUNCARutaLocal.
QString RutaLocalDeArchivo(const QString& archivo);
// The same, empty instead of raising for a name that climbs out of its share.
QString RutaLocalOVacia(const QString& archivo);
// The mounted folder of the share "\\HOST\Share" (no trailing separator).
QString CarpetaDeRecurso(const QString& host, const QString& recurso);
// The Windows name of a local file or folder that lies in a share, the way back of the table
// above: "\\HOST\Share\rest" (backslashes) for the RECURSOS entry whose folder holds it (the
// deepest when several do), else for the folders <RAIZ>/<HOST>/<Share>. An entry of this
// computer written as LOCALHOST or 127.0.0.1 is named after this computer, which is how others
// reach it. Empty when no share holds it, and for a path that is not absolute.
QString RutaUNCDeRutaLocal(const QString& local);
// The name under which data keep a path a user typed or chose, so that every computer finds it:
// a UNC name as written (trimmed, backslashes, no trailing separator); a local path that lies in
// a share, the share's name (RutaUNCDeRutaLocal); any other path trimmed, as it is. The disk is
// reached through RutaLocalDeArchivo, whichever it is.
QString RutaParaGuardar(const QString& ruta);
// A folder the user chooses for every computer (a guide folder, the packages' folder): the
// chooser opens where `actual` lies here, and the folder chosen comes back under the name data
// keep (RutaParaGuardar); empty when the user cancels.
QString ElegirCarpetaParaGuardar(TDialogos& dialogos, const QString& caption,
                                 const QString& actual);

// The entry `nombre` (a file or a folder; only a folder with `soloCarpetas`) inside `carpeta`,
// found as Windows and the computer serving a share find it: without regard to case. The name as
// written wins when it is there; among other spellings the first in name order; a name found in
// no spelling stays as given. Returns the joined path; `hallada`, when given, tells whether some
// spelling was there.
QString EntradaSinDistinguirMayusculas(const QString& carpeta, const QString& nombre,
                                       bool soloCarpetas = false, bool* hallada = nullptr);

// True when the relative name stays inside the folder it is joined to: not empty, not absolute
// (no leading "/" or "\", no drive letter) and never climbing above its start with "..".
bool EsNombreConfinado(const QString& nombre);
// Joins a relative name from a peer or a file to its folder; a name that is not confined raises
// EInOutError. Backslashes in the name count as separators, and each part is found as Windows
// finds it (RutaSinDistinguirMayusculas): "CANCION.MP3" names the folder's "Cancion.mp3".
QString UnirRutaConfinada(const QString& carpeta, const QString& nombre);
// The path of `relativa` (either slash) below `carpeta`, each part found as Windows finds a file
// or folder: without regard to case, the name as written winning when it is there (among other
// spellings, the first in name order). From the first part found in no spelling on, the parts
// stay as given. `carpeta` itself is taken as it is.
QString RutaSinDistinguirMayusculas(const QString& carpeta, const QString& relativa);

// This computer's host name.
QString ObtenerNombreComputadora();

// A network interface as this computer's identity sees it.
struct TInterfazRed
{
    QString Nombre;
    bool Activa = false;
    bool Loopback = false;
    QString Mac;      // "00-1A-2B-3C-4D-5E", empty when it has none
    QStringList IPv4; // dotted addresses in the order the system lists them
};
// The interfaces of this computer, in the order the system lists them.
QList<TInterfazRed> ObtenerInterfacesDeRed();
// docker*, veth*, br-*, virbr*.
bool EsInterfazVirtual(const QString& nombre);
// Interfaces that give this computer's identity: up, not loopback, not virtual.
QList<TInterfazRed> InterfacesDeIdentidad(const QList<TInterfazRed>& interfaces);

// IPv4 addresses of the identity interfaces, in order; the first is this computer's IP.
void ObtenerIPsLocales(QStringList& lista);
QStringList ObtenerIPsLocales();
// The first local address, empty when there is none.
QString ObtenerIP();
bool EsIPLocal(const QString& direccion);
// First IPv4 address of a host name (or the address itself), empty when it does not resolve.
QString ObtenerIPDeHost(const QString& host);
// Number of leading octets (0..4) in which two dotted addresses agree, compared as numbers.
int OctetosComunes(const QString& a, const QString& b);
// The local address sharing the most leading octets with the peer; the first local address on a
// tie or when none shares any; empty when there is none.
QString ObtenerIPLocalHacia(const QString& par);
QString ObtenerIPLocalHacia(const QString& par, const QStringList& locales);

// MAC addresses of the identity interfaces ("00-1A-2B-3C-4D-5E"), without zero addresses and
// duplicates, in order.
void ObtenerMacAddresses(QStringList& lista);
// This computer's MAC: that of the interface of ObtenerIP, else the first; empty when none.
QString ObtenerMacAddress();
// The MAC of the interface that owns the local address, in lower case ("00-1a-2b-3c-4d-5e");
// empty when no interface owns it.
QString ObtenerMacAddressDeIP(const QString& ip);

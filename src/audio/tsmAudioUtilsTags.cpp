// Embedded tags of audio files, through TagLib.
#include "tsmAudioUtils.h"

#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <asffile.h>
#include <flacfile.h>
#include <id3v1tag.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>
#include <vorbisfile.h>
#include <xiphcomment.h>

namespace {

// Format of a file's embedded tag, chosen only from its file name; Ninguno marks an extension no
// reader or writer below handles.
enum class TTipoTag { Ninguno, MP3, MP4, OGG, WMA, FLAC };

// Looks only at the suffix, upper-cased, never at the file's contents. For example "a.m4a" gives
// MP4, "b.Flac" gives FLAC, and a name without an extension gives Ninguno.
TTipoTag TipoTag(const QString& archivo)
{
    const QString ext = QFileInfo(archivo).suffix().toUpper();
    if (ext == QLatin1String("MP3"))
        return TTipoTag::MP3;
    if (ext == QLatin1String("MP4") || ext == QLatin1String("AAC") || ext == QLatin1String("M4A"))
        return TTipoTag::MP4;
    if (ext == QLatin1String("OGG"))
        return TTipoTag::OGG;
    if (ext == QLatin1String("WMA"))
        return TTipoTag::WMA;
    if (ext == QLatin1String("FLA") || ext == QLatin1String("FLAC"))
        return TTipoTag::FLAC;
    return TTipoTag::Ninguno;
}

// TagLib text into Qt through UTF-8, so characters outside Latin1 survive the round trip with T.
QString Q(const TagLib::String& s)
{
    return QString::fromUtf8(s.toCString(true));
}

// Qt text into TagLib through its UTF-8 bytes, the inverse of Q.
TagLib::String T(const QString& s)
{
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

// Path in the file system's encoding, as the TagLib file classes take a char path.
QByteArray Ruta(const QString& archivo)
{
    return QFile::encodeName(archivo);
}

// TagLib reports a missing year as 0, which becomes an empty text rather than "0"; 1987 gives
// "1987".
QString Anio(unsigned int anio)
{
    return anio ? QString::number(anio) : QString();
}

// MP4 item keys may carry a byte above 127, so they are built as Latin1 (one byte per character)
// rather than decoded as UTF-8.
TagLib::String ClaveMP4(const char* latin1)
{
    return TagLib::String(latin1, TagLib::String::Latin1);
}

// A missing key gives an empty text. An item holding several strings gives them joined with
// spaces, e.g. ["Rock","Pop"] gives "Rock Pop".
QString ItemMP4(const TagLib::MP4::Tag* tag, const char* clave)
{
    const TagLib::String k = ClaveMP4(clave);
    if (!tag->contains(k))
        return {};
    return Q(tag->item(k).toStringList().toString(" "));
}

// Only the first value of a Xiph field is read; a missing field or an empty value list gives an
// empty text.
QString CampoXiph(const TagLib::Ogg::XiphComment* x, const char* clave)
{
    const auto& mapa = x->fieldListMap();
    auto it = mapa.find(clave);
    if (it == mapa.end() || it->second.isEmpty())
        return {};
    return Q(it->second.front());
}

// claveComentario2 names the field that feeds Comentario2: "COMMENT" for Ogg, so both comments
// read the same field, and "LANGUAGE" for FLAC. Existe becomes true even when every field was
// empty.
void LeerXiph(const TagLib::Ogg::XiphComment* x, TAudioTag& tag, const char* claveComentario2)
{
    tag.Titulo = CampoXiph(x, "TITLE");
    tag.Interprete = CampoXiph(x, "ARTIST");
    tag.Album = CampoXiph(x, "ALBUM");
    tag.Genero = CampoXiph(x, "GENRE");
    tag.Comentario = CampoXiph(x, "COMMENT");
    tag.Anio = CampoXiph(x, "DATE");
    tag.Comentario2 = CampoXiph(x, claveComentario2);
    tag.Existe = true;
}

// Each addField call replaces the field's earlier values. When claveComentario2 is "COMMENT", the
// last call wins over the Comentario written before it.
void EscribirXiph(TagLib::Ogg::XiphComment* x, const TAudioTag& tag, const char* claveComentario2)
{
    x->addField("TITLE", T(tag.Titulo), true);
    x->addField("ARTIST", T(tag.Interprete), true);
    x->addField("ALBUM", T(tag.Album), true);
    x->addField("GENRE", T(tag.Genero), true);
    x->addField("COMMENT", T(tag.Comentario), true);
    x->addField("DATE", T(tag.Anio), true);
    x->addField(claveComentario2, T(tag.Comentario2), true);
}

// Writes the tag into the file at `ruta` (a private copy). False when TagLib could not.
bool EscribirTag(const QString& ruta, TTipoTag tipo, const TAudioTag& tag)
{
    // r must outlive the TagLib file objects below, which are built from its bytes.
    const QByteArray r = Ruta(ruta);
    switch (tipo) {
    case TTipoTag::MP3: {
        TagLib::MPEG::File f(r.constData());
        if (!f.isValid())
            return false;
        // Only ID3v2 is kept: ID3v1 and APE tags are removed before writing, and the save below
        // strips any other tag too.
        f.strip(TagLib::MPEG::File::ID3v1 | TagLib::MPEG::File::APE);
        // true makes TagLib create an ID3v2 tag when the file has none.
        TagLib::ID3v2::Tag* id3 = f.ID3v2Tag(true);
        id3->setTitle(T(tag.Titulo));
        id3->setArtist(T(tag.Interprete));
        id3->setAlbum(T(tag.Album));
        id3->setGenre(T(tag.Genero));
        id3->setComment(T(tag.Comentario));
        // Both year frames are dropped first so no older year survives. The year is then written
        // only as TDRC, and an empty Anio leaves the tag without a year.
        id3->removeFrames("TDRC");
        id3->removeFrames("TYER");
        if (!tag.Anio.isEmpty()) {
            auto* anio = new TagLib::ID3v2::TextIdentificationFrame("TDRC", TagLib::String::UTF8);
            anio->setText(T(tag.Anio));
            id3->addFrame(anio);
        }
        // Comentario2 travels in the TLAN frame, which LeerTagsDeAudio reads back into
        // Comentario2; empty Comentario2 leaves no TLAN frame.
        id3->removeFrames("TLAN");
        if (!tag.Comentario2.isEmpty()) {
            auto* idioma = new TagLib::ID3v2::TextIdentificationFrame("TLAN", TagLib::String::UTF8);
            idioma->setText(T(tag.Comentario2));
            id3->addFrame(idioma);
        }
        // Saved as ID3v2.3 with every other tag type stripped from the file.
        return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3);
    }
    case TTipoTag::MP4: {
        TagLib::MP4::File f(r.constData());
        if (!f.isValid() || !f.tag())
            return false;
        TagLib::MP4::Tag* t = f.tag();
        // Every item is replaced by a one-string list, so an empty field is stored as an empty
        // string rather than removed.
        const auto poner = [&](const char* clave, const QString& valor) {
            t->setItem(ClaveMP4(clave), TagLib::MP4::Item(TagLib::StringList(T(valor))));
        };
        poner("\251nam", tag.Titulo);
        poner("\251ART", tag.Interprete);
        poner("\251alb", tag.Album);
        poner("\251gen", tag.Genero);
        // Comentario goes to the "catg" item and Comentario2 to the comment item, the same keys
        // LeerTagsDeAudio reads.
        poner("catg", tag.Comentario);
        poner("\251day", tag.Anio);
        poner("\251cmt", tag.Comentario2);
        return f.save();
    }
    case TTipoTag::OGG: {
        TagLib::Ogg::Vorbis::File f(r.constData());
        if (!f.isValid() || !f.tag())
            return false;
        EscribirXiph(f.tag(), tag, "COMMENT"); // Comentario2 goes over Comentario
        return f.save();
    }
    case TTipoTag::FLAC: {
        TagLib::FLAC::File f(r.constData());
        if (!f.isValid())
            return false;
        // true creates the Xiph comment block when the FLAC file lacks one; Comentario2 goes to
        // LANGUAGE.
        EscribirXiph(f.xiphComment(true), tag, "LANGUAGE");
        return f.save();
    }
    case TTipoTag::WMA: {
        TagLib::ASF::File f(r.constData());
        if (!f.isValid() || !f.tag())
            return false;
        TagLib::ASF::Tag* t = f.tag();
        t->setTitle(T(tag.Titulo));
        t->setArtist(T(tag.Interprete));
        t->setAttribute("WM/AlbumTitle", T(tag.Album));
        t->setAttribute("WM/Genre", T(tag.Genero));
        // setComment is called twice, so the stored comment ends as Comentario2; LeerTagsDeAudio
        // reads that single comment back into both fields.
        t->setComment(T(tag.Comentario));
        t->setComment(T(tag.Comentario2));
        t->setAttribute("WM/Year", T(tag.Anio));
        return f.save();
    }
    case TTipoTag::Ninguno:
        break;
    }
    // Ninguno and any file TagLib could not save end as false.
    return false;
}

} // namespace

// Cuts at the first NUL character and trims, e.g. "Title\0junk " gives "Title" and "  Abc " gives
// "Abc"; fixed-width tag fields can hold such padding.
QString LimpiarTextoDeTag(const QString& texto)
{
    const int nul = texto.indexOf(QChar(0));
    return (nul >= 0 ? texto.left(nul) : texto).trimmed();
}

// Unsupported extensions and paths that are not regular files give false without touching
// anything.
bool GuardarTagsDeAudio(const QString& archivo, const TAudioTag& tag)
{
    const TTipoTag tipo = TipoTag(archivo);
    if (tipo == TTipoTag::Ninguno || !QFileInfo(archivo).isFile())
        return false;
    try {
        // The tag is written into a copy in a temporary folder, so the original is replaced only
        // after TagLib has saved the whole copy; QTemporaryDir removes the folder on leaving this
        // scope.
        QTemporaryDir carpeta;
        if (!carpeta.isValid())
            return false;
        // The copy keeps the original's extension, lower-cased, next to a fixed base name.
        const QString copia =
            carpeta.filePath(QStringLiteral("audio.") + QFileInfo(archivo).suffix().toLower());
        if (!QFile::copy(archivo, copia))
            return false;
        // Owner write permission is added so TagLib can save into the copy even when the source
        // was read-only.
        QFile::setPermissions(copia, QFile::permissions(copia) | QFileDevice::WriteOwner);
        if (!EscribirTag(copia, tipo, tag))
            return false;
        // The saved copy is read whole and handed over as bytes, so the original path receives the
        // full rewritten file.
        QFile escrito(copia);
        if (!escrito.open(QIODevice::ReadOnly))
            return false;
        ReemplazarArchivoDeAudio(archivo, escrito.readAll());
        return true;
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("GuardarTagsDeAudio"), e);
        return false;
    }
}

void LeerTagsDeAudio(const QString& archivo, TAudioTag& tag)
{
    // Reset first: fields the format lacks stay empty and Existe stays false unless a tag was
    // read.
    tag = TAudioTag();
    const QByteArray r = Ruta(archivo);
    // A missing file or an unknown extension goes to Ninguno, so only the fallback name and
    // cleaning below apply.
    const bool existe = QFileInfo(archivo).isFile();
    switch (existe ? TipoTag(archivo) : TTipoTag::Ninguno) {
    case TTipoTag::MP3: {
        // Without an ID3v2 tag the record read (from ID3v1, or none) is written back: its texts
        // go to an ID3v2 tag, and the ID3v1 and APE tags go.
        bool convertir = false;
        {
            // Scoped block, so the MPEG file is closed before GuardarTagsDeAudio copies and
            // replaces it.
            TagLib::MPEG::File f(r.constData());
            if (!f.isValid())
                break;
            // A non-empty ID3v2 tag takes precedence; ID3v1 is read only when ID3v2 is absent or
            // empty.
            if (TagLib::ID3v2::Tag* id3 = f.ID3v2Tag(false); id3 && !id3->isEmpty()) {
                tag.Titulo = Q(id3->title());
                tag.Interprete = Q(id3->artist());
                tag.Album = Q(id3->album());
                tag.Genero = Q(id3->genre());
                tag.Comentario = Q(id3->comment());
                tag.Anio = Anio(id3->year());
                // Comentario2 is the first TLAN frame's text, mirroring what EscribirTag writes.
                const auto& idioma = id3->frameListMap()["TLAN"];
                if (!idioma.isEmpty())
                    tag.Comentario2 = Q(idioma.front()->toString());
                tag.Existe = true;
            } else {
                if (TagLib::ID3v1::Tag* v1 = f.ID3v1Tag(false); v1 && !v1->isEmpty()) {
                    tag.Titulo = Q(v1->title());
                    tag.Interprete = Q(v1->artist());
                    tag.Album = Q(v1->album());
                    tag.Genero = Q(v1->genre());
                    tag.Comentario = Q(v1->comment());
                    // ID3v1 has no second comment, so Comentario2 repeats the comment.
                    tag.Comentario2 = tag.Comentario;
                    tag.Anio = Anio(v1->year());
                    tag.Existe = true;
                }
                convertir = true;
            }
        }
        // The record is written back before the name fallback and cleaning below, so the file name
        // is never stored in the tag. The save's result is not checked: the record read is
        // returned either way.
        if (convertir)
            GuardarTagsDeAudio(archivo, tag);
        break;
    }
    case TTipoTag::MP4: {
        TagLib::MP4::File f(r.constData());
        if (!f.isValid() || !f.tag())
            break;
        const TagLib::MP4::Tag* t = f.tag();
        tag.Titulo = ItemMP4(t, "\251nam");
        tag.Interprete = ItemMP4(t, "\251ART");
        tag.Album = ItemMP4(t, "\251alb");
        tag.Genero = ItemMP4(t, "\251gen");
        // Keys match EscribirTag: Comentario from "catg", Comentario2 from the comment item.
        tag.Comentario = ItemMP4(t, "catg");
        tag.Anio = ItemMP4(t, "\251day");
        tag.Comentario2 = ItemMP4(t, "\251cmt");
        tag.Existe = true;
        break;
    }
    // Ogg reads COMMENT into both Comentario and Comentario2.
    case TTipoTag::OGG: {
        TagLib::Ogg::Vorbis::File f(r.constData());
        if (f.isValid() && f.tag())
            LeerXiph(f.tag(), tag, "COMMENT");
        break;
    }
    // xiphComment(false) never creates a block, so a FLAC file without one leaves the record
    // empty.
    case TTipoTag::FLAC: {
        TagLib::FLAC::File f(r.constData());
        if (f.isValid() && f.xiphComment(false))
            LeerXiph(f.xiphComment(false), tag, "LANGUAGE");
        break;
    }
    case TTipoTag::WMA: {
        TagLib::ASF::File f(r.constData());
        if (!f.isValid() || !f.tag())
            break;
        const TagLib::ASF::Tag* t = f.tag();
        // First value of an ASF attribute, or empty when the attribute is absent or has no values.
        const auto atributo = [&](const char* clave) {
            const auto& mapa = t->attributeListMap();
            auto it = mapa.find(clave);
            return it == mapa.end() || it->second.isEmpty() ? QString()
                                                            : Q(it->second.front().toString());
        };
        tag.Titulo = Q(t->title());
        tag.Interprete = Q(t->artist());
        tag.Album = atributo("WM/AlbumTitle");
        tag.Genero = atributo("WM/Genre");
        tag.Comentario = Q(t->comment());
        // ASF holds one comment, so Comentario2 repeats it.
        tag.Comentario2 = tag.Comentario;
        tag.Anio = atributo("WM/Year");
        tag.Existe = true;
        break;
    }
    case TTipoTag::Ninguno:
        break;
    }
    // With neither title nor artist, the artist shows the file name with its extension, e.g.
    // "/m/a.mp3" gives "a.mp3".
    if (tag.Titulo.isEmpty() && tag.Interprete.isEmpty())
        tag.Interprete = QFileInfo(archivo).fileName();
    // Every field is cut at a NUL and trimmed, including the fallback name.
    for (QString* campo : {&tag.Album, &tag.Titulo, &tag.Interprete, &tag.Genero, &tag.Comentario,
                           &tag.Anio, &tag.Comentario2})
        *campo = LimpiarTextoDeTag(*campo);
}

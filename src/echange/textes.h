#pragma once
// Between the catalogue's Windows-1252 texts and the Unicode texts, the HTML
// and the pictures of the exchange formats; shared by the readers and
// writers of this module only.
#include <QImage>
#include <QString>
#include <QStringList>

#include <string_view>

#include "echange/echange.h"

namespace dov::echange {

// Every character of the text (its whole form when it has one).
QString enUnicode(const Texte& t);
// UTF-8 bytes as they are, a byte-order mark among them included; valide
// (when given) says whether they were well-formed UTF-8 throughout.
QString depuisUtf8(std::string_view octets, bool* valide = nullptr);
// The lines of a text: any run of CRs, with or without the LF after it, and
// a lone LF, are one line break.
QStringList lignes(const Texte& t);
// Characters to Windows-1252, line breaks ('\n') as CR LF, the line break a
// text box types. A character the code page cannot hold is kept in the
// text's whole form (its stand-in in the bytes) and counted in remplaces.
Texte versTexte(QStringView s, int& remplaces);

// The HTML of a text: its characters escaped, its line breaks as <br>, and
// the blanks that HTML would fold (at the ends of a line, after another
// blank) as &nbsp;, so that depuisHtml gives the text back.
QString versHtml(const Texte& t);
// The text a browser shows for an HTML fragment: tags dropped, entities
// read, blanks folded, <br> and the ends of blocks as line breaks (U+00A0 as
// a plain blank). The sources of its pictures go to images, in order.
QString depuisHtml(QStringView html, QStringList* images = nullptr);

// What a question file can hold of a text from outside: line breaks as
// '\n', control characters as blanks; on one line when uneLigne.
QString nettoyer(QString s, bool uneLigne);

// A picture file's bytes (a bitmap read by our own reader, or a format Qt
// reads) as an image; a null image when they are not one, and why in French
// in raison.
QImage decoderImage(std::string_view octets, QString* raison = nullptr);
// An image of a file (PNG, JPEG, GIF, BMP...) as the pixels of a bitmap, on
// white where it is transparent; false when it is not one or is too large.
bool versBitmap(const QByteArray& octets, dov::bmp::Image& image, QString* raison = nullptr);
// Keeps the picture readers' own English warnings off the error output.
void taireLecteursImages();
// The PNG bytes of an image.
QByteArray enPng(const QImage& image);

// A number as the formats write grades: at most 5 decimals, no trailing 0.
QString enPourcentage(double v);

// The beginning of a question's text for a report, in « ».
Texte extrait(const Texte& question);

}  // namespace dov::echange

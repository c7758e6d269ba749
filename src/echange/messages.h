#pragma once
// The errors of Qt's readers (XML stream, pictures) in French: their own
// texts are English, and no English text may reach the teacher.
#include <QImageReader>
#include <QString>

class QXmlStreamReader;

namespace dov::echange {

// Why the XML reader stopped, in French, with the line and the column.
QString erreurXml(const QXmlStreamReader& x);
// The French text of one of the XML reader's English messages; a general
// French text for one it does not know.
QString erreurXmlEnFrancais(const QString& anglais);

// Why a picture could not be read, in French; formatConnu when the reader
// knew the picture's format from its first bytes.
QString erreurImage(QImageReader::ImageReaderError erreur, bool formatConnu);

}  // namespace dov::echange

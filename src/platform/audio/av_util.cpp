/*
 * Small FFmpeg helpers: turn error codes into text, turn paths into absolute file: URLs, and throw
 * AudioError on negative codes.
 */
#include "platform/audio/av_util.h"

#include "platform/audio/audio_error.h"

#include <QFileInfo>

QString avErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

QByteArray avFileUrl(const QString& path) {
  return "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
}

int avCheck(int code, const QString& what) {
  if (code < 0) throw AudioError(what + QStringLiteral(": ") + avErrorText(code));
  return code;
}

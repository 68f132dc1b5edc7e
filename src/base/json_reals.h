#pragma once

#include <QByteArray>
#include <QJsonDocument>

// Qt's JSON keeps a whole real such as 1500.0 as the integer 1500, so a reader that must
// refuse reals where integers belong cannot tell them apart. This decoder wraps every
// number written with a fraction or an exponent in an object {"real": n} first: such a
// value is then never taken for an integer.
QJsonDocument decodeJsonKeepingReals(const QByteArray& text, QJsonParseError* error = nullptr);

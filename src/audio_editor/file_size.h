#pragma once

#include <QString>

// The program's size words: "" below one byte, "512 B", "88 KB", "3.4 MB", "2 GB", "1.5 GB".
QString fileSize(qint64 bytes);

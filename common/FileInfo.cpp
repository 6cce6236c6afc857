/*
 * Defines the reply class's destructor out of line with default behaviour.
 */
#include "common/FileInfo.h"

CFileInfo::~CFileInfo() = default;

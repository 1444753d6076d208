/* The core library of the vorla family: everything at once. */
#ifndef VORLA_CORE_H
#define VORLA_CORE_H

#include "vorla-config.h"
#include "vorla-dentry.h"
#include "vorla-events.h"
#include "vorla-exec.h"
#include "vorla-files.h"
#include "vorla-help.h"
#include "vorla-lib.h"
#include "vorla-magic.h"
#include "vorla-mime.h"
#include "vorla-paper.h"
#include "vorla-score.h"
#include "vorla-uri-list.h"

#endif

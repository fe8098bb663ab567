#pragma once

#include <stddef.h>

/// The C interface of libpagewellscript.so, through which a web application runs its pages' server-side scripts
/// with the engine and the limits of the IDE's page preview. WebScriptAS.pas declares the same and must follow every
/// change. Text is UTF-8 with byte lengths; no exception leaves a call; any thread may call, each call making and
/// ending an engine of its own.
extern "C" {

/// Which version of this interface the library speaks.
int pws_version(void);

/// Renders a page template: its text, with what its "<% %>" scripts write in their place. The scripts see the
/// objects given, count of them, each by its name with its value as JSON text. A script still running after
/// timeout_seconds is stopped (below 1: none); one that takes more than memory_limit_mb megabytes is stopped
/// (below 1: the engine's own limit). Answers 0 and the page in *text, or another number and the error's message
/// in *text; either way *text is given back with pws_free.
int pws_render_page(const char* template_text, size_t template_length, const char* const* names,
                    const char* const* values, int count, int timeout_seconds, int memory_limit_mb, char** text,
                    size_t* text_length);

void pws_free(char* text);
}

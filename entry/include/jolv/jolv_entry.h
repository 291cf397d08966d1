// The custom entry library: the site customization library the platform loads.
#pragma once
#include <jolv/jolv_export.h>

#include <stdarg.h>

// The platform's registration entry point, called once after loading the library:
// log switches, version banner, the suite's libraries, handlers and the nineteen
// exits. 0, or the status of a failed preference read, value split or version query.
JOLV_C_API int libjolv_register_callbacks(void);

// Registers every user service configured in libsvhooks.ini; the status of the
// last registration attempted, 0 when none was.
JOLV_C_API int JOLV_register_methods(void);

// The exit functions bound to the platform's user exits: each gets the decision
// (set to 2 on entry, 0 where the platform does its own work) and the exit's arguments.
// Naming and creation exits: the answer of the function configured for the exit.
JOLV_C_API int jolv_new_dataset_name(int* decision, va_list args);
JOLV_C_API int jolv_new_item_id(int* decision, va_list args);
JOLV_C_API int jolv_new_rev_id(int* decision, va_list args);
JOLV_C_API int jolv_copied_dataset_name(int* decision, va_list args);
JOLV_C_API int jolv_create_item(int* decision, va_list args);
JOLV_C_API int jolv_validate_item_rev_id(int* decision, va_list args);
JOLV_C_API int jolv_ask_new_seqno(int* decision, va_list args);
JOLV_C_API int jolv_ask_seq_numbers(int* decision, va_list args);
JOLV_C_API int jolv_create_revision(int* decision, va_list args);
JOLV_C_API int jolv_validate_dataset_name(int* decision, va_list args);
JOLV_C_API int jolv_copied_datasets_details(int* decision, va_list args);
// Registrations, module functions, server calls and the end of an import.
JOLV_C_API int jolv_init_module(int* decision, va_list args);
JOLV_C_API int jolv_add_canned_methods(int* decision, va_list args);
JOLV_C_API int jolv_preinit_module(int* decision, va_list args);
JOLV_C_API int jolv_register_properties(int* decision, va_list args);
JOLV_C_API int jolv_exit_module(int* decision, va_list args);
JOLV_C_API int jolv_invoke_pdm_server(int* decision, va_list args);
JOLV_C_API int jolv_end_import_of_item(int* decision, va_list args);
JOLV_C_API int jolv_register_methods(int* decision, va_list args);

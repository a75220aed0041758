// The dialogs' entries of the services record (the Circuit menu's
// Properties and Faults commands).
#pragma once

struct AppServices;

void dialogs_fill_services(AppServices* services);

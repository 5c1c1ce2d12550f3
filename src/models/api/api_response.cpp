/*
 * Binds the card-terminal answer's JSON keys to members; the optional helpers keep left-out errors
 * and msg distinct from empty ones.
 */
#include "models/api/api_response.h"

#include "models/api/api_fields.h"

namespace quelby {

const Fields<ApiResponse> &ApiResponse::fields()
{
    static const Fields<ApiResponse> f {
        text("status", &ApiResponse::status),
        text("id", &ApiResponse::id),
        optionalTextList("errors", &ApiResponse::errors),
        optionalText("msg", &ApiResponse::msg),
        object("invoice", &ApiResponse::invoice),
    };
    return f;
}

} // namespace quelby

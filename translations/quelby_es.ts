<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>BtnAction</name>
    <message>
        <source>Accept</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>In preparation</source>
        <translation>En preparación</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Deliver</source>
        <translation>Entregar</translation>
    </message>
    <message>
        <source>Delivered</source>
        <translation>Entregado</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finalizar</translation>
    </message>
</context>
<context>
    <name>DojoMessage</name>
    <message>
        <source>Transaction started</source>
        <translation>Transacción iniciada</translation>
    </message>
    <message>
        <source>Present card</source>
        <translation>Presenta la tarjeta</translation>
    </message>
    <message>
        <source>Pin entry</source>
        <translation>Ingreso de PIN</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Por favor espera</translation>
    </message>
    <message>
        <source>Remove card</source>
        <translation>Retira la tarjeta</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Conectando</translation>
    </message>
    <message>
        <source>Connection made</source>
        <translation>Conexión establecida</translation>
    </message>
    <message>
        <source>Approved</source>
        <translation>Aprobado</translation>
    </message>
    <message>
        <source>Declined</source>
        <translation>Rechazado</translation>
    </message>
    <message>
        <source>Signature verification in progress</source>
        <translation>Verificación de firma en progreso</translation>
    </message>
    <message>
        <source>Signature verification process completed</source>
        <translation>Proceso de verificación de firma completado</translation>
    </message>
    <message>
        <source>Signature verification process could not be completed</source>
        <translation>El proceso de verificación de firma no pudo completarse</translation>
    </message>
    <message>
        <source>Unsuccessful</source>
        <translation>No exitoso</translation>
    </message>
    <message>
        <source>Retrying</source>
        <translation>Reintentando</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
</context>
<context>
    <name>NetworkError</name>
    <message>
        <source>Invalid http method</source>
        <translation>Método http invalido</translation>
    </message>
    <message>
        <source>Unexpected error ocurred</source>
        <translation>Ocurrió un error</translation>
    </message>
    <message>
        <source>Please check your internet connection</source>
        <translation>Por favor revisa tu conexión a internet</translation>
    </message>
    <message>
        <source>Please confirm that you are not a robot</source>
        <translation>Por favor confirma que no eres un robot</translation>
    </message>
    <message>
        <source>Wrong e-mail or password</source>
        <translation>Correo o contraseña incorrecta</translation>
    </message>
    <message>
        <source>You have used up all your attempts, please try again in 2 minutes</source>
        <translation>Haz usado todos tus intentos, por favor vuelve a intentarlo en 2 minutos</translation>
    </message>
    <message>
        <source>The user is blocked, access denied</source>
        <translation>El usuario esta bloqueado, acceso negado</translation>
    </message>
    <message>
        <source>The session has expired, please re-login the application</source>
        <translation>La sesión ha expirado, por favor vuelve a iniciar sesión</translation>
    </message>
    <message>
        <source>The order item not found, try to repeat the action</source>
        <translation>No se ha encontrado el artículo, intenta otra vez</translation>
    </message>
    <message>
        <source>Sorry, we have a technical problems right now. Please come back a bit later.</source>
        <translation>Estamos teniendo problemas técnicos, por favor inténtalo más tarde.</translation>
    </message>
</context>
<context>
    <name>PayError</name>
    <message>
        <source>Session expired</source>
        <translation>Sesión expirada</translation>
    </message>
    <message>
        <source>Order is not found or not valid</source>
        <translation>Pedido no encontrado o no válido</translation>
    </message>
    <message>
        <source>Order is locked</source>
        <translation>Pedido bloqueado</translation>
    </message>
    <message>
        <source>Invalid order bill</source>
        <translation>Factura de pedido no válida</translation>
    </message>
    <message>
        <source>Order is already paid</source>
        <translation>El pedido ya está pagado</translation>
    </message>
    <message>
        <source>Partial payment invoice not found</source>
        <translation>Factura de pago parcial no encontrada</translation>
    </message>
    <message>
        <source>Invalid amount</source>
        <translation>Monto no válido</translation>
    </message>
</context>
</TS>
